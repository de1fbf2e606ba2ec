// The parser: recursive descent over the token chain, building postfix.
#include "foundation/Expression.h"

namespace {

// Nesting of parentheses and unary minus signs; deeper texts are refused
// rather than run the stack out.
constexpr int kMaxDepth = 256;

ExprList Single(int kind, int op, double value) {
    ExprItem* item = new ExprItem;
    item->kind = kind;
    item->op = op;
    item->value = value;
    return ExprList{item, item};
}

void Free(ExprList& list) {
    FreeExprItems(list.head);
    list = ExprList{};
}

}  // namespace

void FreeExprItems(ExprItem* items) {
    while (items) {
        ExprItem* next = items->next;
        delete items;
        items = next;
    }
}

void AppendExprItems(ExprList& to, ExprList& from) {
    if (!from.head) return;
    if (to.tail) to.tail->next = from.head;
    else to.head = from.head;
    to.tail = from.tail;
    from = ExprList{};
}

bool ParseExprNumber(const LEXel*& cur, ExprList& out) {
    if (!cur || cur->type != LEXel::kNumber) return false;
    ExprList item = Single(ExprItem::kNumber, 0, static_cast<const LEXNumber*>(cur)->value);
    AppendExprItems(out, item);
    cur = cur->next;
    return true;
}

bool ParseExprFactor(const LEXel*& cur, ExprList& out, int depth) {
    if (cur && (cur->type == LEXel::kMinus || cur->type == LEXel::kOpen) && depth >= kMaxDepth) return false;
    if (cur && cur->type == LEXel::kMinus) {
        cur = cur->next;
        ExprList operand;
        if (!ParseExprFactor(cur, operand, depth + 1)) {
            Free(operand);
            return false;
        }
        ExprList negate = Single(ExprItem::kOperator, ExprItem::kNegate, 0);
        AppendExprItems(out, operand);
        AppendExprItems(out, negate);
        return true;
    }
    if (cur && cur->type == LEXel::kOpen) {
        cur = cur->next;
        ExprList inner;
        if (!ParseExprSum(cur, inner, depth + 1) || !cur || cur->type != LEXel::kClose) {
            Free(inner);
            return false;
        }
        cur = cur->next;
        AppendExprItems(out, inner);
        return true;
    }
    return ParseExprNumber(cur, out);
}

namespace {

// One level of left-associative binary operators: the two tokens it takes, the operators they
// stand for, and the parser of its operands (the next level up in precedence).
struct OperatorLevel {
    int tokens[2];
    int ops[2];
    bool (*operand)(const LEXel*& cur, ExprList& out, int depth);
};

// The operator the token stands for on the level; 0 when it is none of the level's.
int OperatorOf(const OperatorLevel& level, const LEXel* token) {
    if (!token) return 0;
    for (int i = 0; i < 2; ++i) {
        if (token->type == level.tokens[i]) return level.ops[i];
    }
    return 0;
}

// operand (operator operand)*, each operator written after its two operands.
bool ParseOperatorLevel(const OperatorLevel& level, const LEXel*& cur, ExprList& out, int depth) {
    ExprList left;
    if (!level.operand(cur, left, depth)) {
        Free(left);
        return false;
    }
    while (const int op = OperatorOf(level, cur)) {
        cur = cur->next;
        ExprList right;
        if (!level.operand(cur, right, depth)) {
            Free(right);
            Free(left);
            return false;
        }
        ExprList opItem = Single(ExprItem::kOperator, op, 0);
        AppendExprItems(left, right);
        AppendExprItems(left, opItem);
    }
    AppendExprItems(out, left);
    return true;
}

const OperatorLevel kProducts = {{LEXel::kTimes, LEXel::kDivide}, {ExprItem::kMultiply, ExprItem::kDivide},
                                 ParseExprFactor};
const OperatorLevel kSums = {{LEXel::kPlus, LEXel::kMinus}, {ExprItem::kAdd, ExprItem::kSubtract}, ParseExprTerm};

}  // namespace

bool ParseExprTerm(const LEXel*& cur, ExprList& out, int depth) { return ParseOperatorLevel(kProducts, cur, out, depth); }

bool ParseExprSum(const LEXel*& cur, ExprList& out, int depth) { return ParseOperatorLevel(kSums, cur, out, depth); }

ExprItem* ParseExpression(const LEXel* tokens, int* errorEnd, int* errorStart) {
    const LEXel* cur = tokens;
    ExprList list;
    bool ok = ParseExprSum(cur, list, 0);
    if (ok && !cur) return list.head;
    // cur is the failing token: the one the grammar could not take, or the first left over.
    Free(list);
    if (errorStart) *errorStart = cur ? cur->start : -1;
    if (errorEnd) *errorEnd = cur ? cur->end : 0;
    return nullptr;
}
