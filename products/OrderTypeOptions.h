// The option word of the current order type, which the order module holds.
// The product criteria read it through this interface; until the order module
// registers itself the word holds no option.
#pragma once
#include <cstdint>

class IOrderTypeOptions {
public:
    virtual uint32_t OrderTypeFlags() const = 0;

protected:
    ~IOrderTypeOptions() = default;
};

// The order-type options that decide which goods a document sells.
constexpr uint32_t kOrderTypeOptionB = 0x100000;  // category products only
constexpr uint32_t kOrderTypeOptionO = 0x200000;  // no category products

// Null: no provider (the word then reads 0).
void RegisterOrderTypeOptions(const IOrderTypeOptions* provider);
uint32_t CurrentOrderTypeFlags();
