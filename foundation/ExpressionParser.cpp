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

bool ParseExprTerm(const LEXel*& cur, ExprList& out, int depth) {
    ExprList left;
    if (!ParseExprFactor(cur, left, depth)) {
        Free(left);
        return false;
    }
    while (cur && (cur->type == LEXel::kTimes || cur->type == LEXel::kDivide)) {
        int op = cur->type == LEXel::kTimes ? ExprItem::kMultiply : ExprItem::kDivide;
        cur = cur->next;
        ExprList right;
        if (!ParseExprFactor(cur, right, depth)) {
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

bool ParseExprSum(const LEXel*& cur, ExprList& out, int depth) {
    ExprList left;
    if (!ParseExprTerm(cur, left, depth)) {
        Free(left);
        return false;
    }
    while (cur && (cur->type == LEXel::kPlus || cur->type == LEXel::kMinus)) {
        int op = cur->type == LEXel::kPlus ? ExprItem::kAdd : ExprItem::kSubtract;
        cur = cur->next;
        ExprList right;
        if (!ParseExprTerm(cur, right, depth)) {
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
