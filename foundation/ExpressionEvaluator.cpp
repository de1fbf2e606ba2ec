// The evaluator: postfix items on a stack of doubles.
#include <vector>

#include "foundation/Expression.h"

// Operands are pushed and each operator replaces its own with the result: «(10-2)/4» comes as 10 2
// - 4 /, so the stack holds 10 2, then 8, then 8 4, then 2. An empty list, or an item of unknown
// kind or operator, gives 0.
double EvaluateExpression(const ExprItem* items) {
    std::vector<double> stack;
    auto pop = [&stack]() {
        if (stack.empty()) return 0.0;  // a missing operand counts as 0
        double v = stack.back();
        stack.pop_back();
        return v;
    };
    for (const ExprItem* item = items; item; item = item->next) {
        if (item->kind == ExprItem::kNumber) {
            stack.push_back(item->value);
            continue;
        }
        if (item->kind != ExprItem::kOperator) return 0;
        if (item->op == ExprItem::kNegate) {
            stack.push_back(-pop());
            continue;
        }
        // The right operand was pushed last, so it comes off first; the order matters for 10-2 and
        // 8/4.
        double right = pop();
        double left = pop();
        switch (item->op) {
            case ExprItem::kAdd: stack.push_back(left + right); break;
            case ExprItem::kSubtract: stack.push_back(left - right); break;
            case ExprItem::kMultiply: stack.push_back(left * right); break;
            case ExprItem::kDivide: stack.push_back(right == 0 ? 0 : left / right); break;
            default: return 0;
        }
    }
    return stack.empty() ? 0 : stack.back();
}
