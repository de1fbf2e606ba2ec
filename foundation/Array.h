// CArray: the program's growable array. Elements live in blocks of N that
// are made when an index in them is first touched and kept in a balanced
// (AVL) tree keyed by the block's first index, so a few far-apart indexes
// cost a few blocks, not a run of empty elements. Untouched indexes read as
// default elements; nothing is released before the array is destroyed.
#pragma once
#include "foundation/Object.h"

// One block of the tree: the elements of indexes key .. key + N - 1.
template <class T, int N>
class CArrayBlock : public CObject {
public:
    static const CClassInfo s_classRecord;

    explicit CArrayBlock(int key) : key(key) { m_classRecord = &s_classRecord; }
    ~CArrayBlock() override {
        delete right;
        delete left;
    }
    CArrayBlock(const CArrayBlock&) = delete;
    CArrayBlock& operator=(const CArrayBlock&) = delete;

    CArrayBlock* right = nullptr;  // blocks of higher indexes
    CArrayBlock* left = nullptr;   // blocks of lower indexes
    int key;                       // index of elements[0], a multiple of N
    int balance = 0;               // height of right minus height of left: -1, 0, +1
    T elements[N] = {};
};

template <class T, int N>
const CClassInfo CArrayBlock<T, N>::s_classRecord = {&CObject::s_classRecord, CClassInfo::kSignature,
                                                     "CTree<KEY,VAL>"};

template <class T, int N = 64>
class CArray : public CObject {
    static_assert(N > 0, "a block holds at least one element");

public:
    static const CClassInfo s_classRecord;

    CArray() { m_classRecord = &s_classRecord; }
    ~CArray() override { RemoveAll(); }
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    // Element i; its block is made when missing (so reading creates it too)
    // and the count becomes at least i + 1. No bounds check: callers keep i >= 0.
    T& ElementAt(int i) {
        const int key = BlockKey(i);
        Block* block = m_top;
        while (block && block->key != key) block = key < block->key ? block->left : block->right;
        if (!block) {
            bool grew = false;
            block = Insert(m_top, key, grew);
        }
        if (i >= m_count) m_count = i + 1;
        return block->elements[i - key];
    }
    T& operator[](int i) { return ElementAt(i); }

    // Highest index ever touched + 1.
    int GetCount() const { return m_count; }

    // Every block deleted, count 0 (what the destructor does).
    void RemoveAll() {
        delete m_top;
        m_top = nullptr;
        m_count = 0;
    }

    // Blocks made so far; for tests of the sparse layout.
    int GetBlockCount() const { return CountBlocks(m_top); }
    // True when the tree is a valid AVL tree (order, balance fields, heights).
    bool CheckTree() const {
        int height = 0;
        return Check(m_top, nullptr, nullptr, height);
    }

private:
    using Block = CArrayBlock<T, N>;

    static int BlockKey(int i) { return i >= 0 ? i - i % N : -((-(i + 1)) / N + 1) * N; }

    // AVL insertion of a new block for key under *slot; returns the new block.
    // grew tells the caller that the subtree got higher.
    static Block* Insert(Block*& slot, int key, bool& grew) {
        if (!slot) {
            slot = new Block(key);
            grew = true;
            return slot;
        }
        Block* node = slot;
        Block* made;
        if (key < node->key) {
            made = Insert(node->left, key, grew);
            if (grew) {
                if (node->balance == 1) {
                    node->balance = 0;
                    grew = false;
                } else if (node->balance == 0) {
                    node->balance = -1;
                } else {
                    slot = RebalanceLeft(node);
                    grew = false;
                }
            }
        } else {
            made = Insert(node->right, key, grew);
            if (grew) {
                if (node->balance == -1) {
                    node->balance = 0;
                    grew = false;
                } else if (node->balance == 0) {
                    node->balance = 1;
                } else {
                    slot = RebalanceRight(node);
                    grew = false;
                }
            }
        }
        return made;
    }

    // The left subtree of node is two higher than its right one.
    static Block* RebalanceLeft(Block* node) {
        Block* l = node->left;
        if (l->balance == -1) {  // single right rotation
            node->left = l->right;
            l->right = node;
            node->balance = l->balance = 0;
            return l;
        }
        Block* lr = l->right;  // double rotation
        l->right = lr->left;
        node->left = lr->right;
        lr->left = l;
        lr->right = node;
        node->balance = lr->balance == -1 ? 1 : 0;
        l->balance = lr->balance == 1 ? -1 : 0;
        lr->balance = 0;
        return lr;
    }

    static Block* RebalanceRight(Block* node) {
        Block* r = node->right;
        if (r->balance == 1) {  // single left rotation
            node->right = r->left;
            r->left = node;
            node->balance = r->balance = 0;
            return r;
        }
        Block* rl = r->left;
        r->left = rl->right;
        node->right = rl->left;
        rl->right = r;
        rl->left = node;
        node->balance = rl->balance == 1 ? -1 : 0;
        r->balance = rl->balance == -1 ? 1 : 0;
        rl->balance = 0;
        return rl;
    }

    static int CountBlocks(const Block* b) { return b ? 1 + CountBlocks(b->left) + CountBlocks(b->right) : 0; }

    static bool Check(const Block* b, const int* low, const int* high, int& height) {
        if (!b) {
            height = 0;
            return true;
        }
        if ((low && b->key <= *low) || (high && b->key >= *high) || b->key % N != 0) return false;
        int hl = 0, hr = 0;
        if (!Check(b->left, low, &b->key, hl) || !Check(b->right, &b->key, high, hr)) return false;
        height = 1 + (hl > hr ? hl : hr);
        return hr - hl == b->balance && b->balance >= -1 && b->balance <= 1;
    }

    Block* m_top = nullptr;
    int m_count = 0;
};

template <class T, int N>
const CClassInfo CArray<T, N>::s_classRecord = {&CObject::s_classRecord, CClassInfo::kSignature, "CArray"};
