// The order module as the program registers it for the product pickers and
// criteria: one document of client K1 whose order type (its option letters)
// and price list a test sets; a null price list means no document is open.
#pragma once
#include "orders/ModOrder.h"
#include "products/OrderDocumentLink.h"
#include "products/OrderTypeOptions.h"

struct RegisteredOrderModule {
    CModOrder module;  // built after the test's settings store and tables

    RegisteredOrderModule() {
        RegisterOrderTypeOptions(&module);
        RegisterOrderDocumentContext(&module);
    }
    ~RegisteredOrderModule() {
        RegisterOrderTypeOptions(nullptr);
        RegisterOrderDocumentContext(nullptr);
    }
    RegisteredOrderModule(const RegisteredOrderModule&) = delete;
    RegisteredOrderModule& operator=(const RegisteredOrderModule&) = delete;

    void Open(const wchar_t* options, const wchar_t* priceList = nullptr) {
        module.SetContext(nullptr, L"K1", nullptr, priceList ? L"O1" : L"", priceList ? priceList : L"", nullptr,
                          CDateTime::Zero());
        module.ApplyOrderType(options, nullptr, nullptr, nullptr);
    }
};
