// CTree: a string-keyed AVL tree. A tree is a pointer to its root node (null
// when empty); every node owns its two subtrees, so deleting the root frees
// the whole tree.
#pragma once
#include <windows.h>

#include <cwchar>
#include <new>

#include "foundation/Object.h"
#include "foundation/String.h"

// Keys in the user's linguistic, case-sensitive order. Texts that order
// treats as equal but that differ (ignorable characters) are told apart by
// their units, so that distinct keys never merge into one node.
inline int CompareTreeKeys(const CString& a, const CString& b) {
    int c = lstrcmpW(a.Text(), b.Text());
    return c ? c : std::wcscmp(a.Text(), b.Text());
}

template <class KEY, class VAL>
class CTree : public CObject {
    CLASS_RECORD_INLINE(CObject, "CTree<KEY,VAL>")
public:
    explicit CTree(const KEY& key) : m_key(key) { StampClassRecord(); }
    ~CTree() override {
        delete m_right;
        delete m_left;
    }
    CTree(const CTree&) = delete;
    CTree& operator=(const CTree&) = delete;

    // The value of the key, or null.
    static VAL* Find(CTree* tree, const KEY& key) {
        while (tree) {
            int c = CompareTreeKeys(key, tree->m_key);
            if (c == 0) return &tree->m_value;
            tree = c < 0 ? tree->m_left : tree->m_right;
        }
        return nullptr;
    }

    // Finds or adds the key and points *valueOut at its value: 1 when the
    // node was added (its value is then VAL() and the caller sets it), 0 when
    // the key was there, -1 when memory ran out (*valueOut is then null).
    static int Insert(CTree*& tree, const KEY& key, VAL** valueOut) {
        int result = -1;
        *valueOut = nullptr;
        InsertAt(tree, key, valueOut, &result);
        return result;
    }

    const KEY& Key() const { return m_key; }
    VAL& Value() { return m_value; }
    const CTree* Left() const { return m_left; }
    const CTree* Right() const { return m_right; }
    // Height of the right subtree minus that of the left: -1, 0 or +1.
    int Balance() const { return m_balance; }

private:
    // Returns true when the subtree rooted at node grew one level taller.
    static bool InsertAt(CTree*& node, const KEY& key, VAL** valueOut, int* result) {
        if (!node) {
            node = new (std::nothrow) CTree(key);
            if (!node) return false;
            *valueOut = &node->m_value;
            *result = 1;
            return true;
        }
        int c = CompareTreeKeys(key, node->m_key);
        if (c == 0) {
            *valueOut = &node->m_value;
            *result = 0;
            return false;
        }
        if (c < 0) {
            if (!InsertAt(node->m_left, key, valueOut, result)) return false;
            if (node->m_balance == 0) {
                node->m_balance = -1;
                return true;
            }
            if (node->m_balance > 0)
                node->m_balance = 0;
            else
                RotateLeftHeavy(node);
            return false;
        }
        if (!InsertAt(node->m_right, key, valueOut, result)) return false;
        if (node->m_balance == 0) {
            node->m_balance = 1;
            return true;
        }
        if (node->m_balance < 0)
            node->m_balance = 0;
        else
            RotateRightHeavy(node);
        return false;
    }

    // The left subtree of node has become two levels taller than the right.
    static void RotateLeftHeavy(CTree*& node) {
        CTree* left = node->m_left;
        if (left->m_balance < 0) {  // single rotation to the right
            node->m_left = left->m_right;
            left->m_right = node;
            node->m_balance = left->m_balance = 0;
            node = left;
            return;
        }
        CTree* pivot = left->m_right;  // double rotation: left-right
        left->m_right = pivot->m_left;
        node->m_left = pivot->m_right;
        pivot->m_left = left;
        pivot->m_right = node;
        node->m_balance = pivot->m_balance < 0 ? 1 : 0;
        left->m_balance = pivot->m_balance > 0 ? -1 : 0;
        pivot->m_balance = 0;
        node = pivot;
    }

    // The right subtree of node has become two levels taller than the left.
    static void RotateRightHeavy(CTree*& node) {
        CTree* right = node->m_right;
        if (right->m_balance > 0) {  // single rotation to the left
            node->m_right = right->m_left;
            right->m_left = node;
            node->m_balance = right->m_balance = 0;
            node = right;
            return;
        }
        CTree* pivot = right->m_left;  // double rotation: right-left
        right->m_left = pivot->m_right;
        node->m_right = pivot->m_left;
        pivot->m_right = right;
        pivot->m_left = node;
        node->m_balance = pivot->m_balance > 0 ? -1 : 0;
        right->m_balance = pivot->m_balance < 0 ? 1 : 0;
        pivot->m_balance = 0;
        node = pivot;
    }

    CTree* m_right = nullptr;
    CTree* m_left = nullptr;
    KEY m_key;
    int m_balance = 0;
    VAL m_value{};
};
