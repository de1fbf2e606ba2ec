// CPCReclaim: the reclamation protocol handed to the client: who supplies,
// who buys and who receives, who issued it and when, warranty and settlement,
// the product with its quantity and its serial numbers or batches, the note
// and a signature grid. A fixed-pitch text printout of the current row of the
// shared reclamation cursor; every text goes on the page without diacritics.
// A page narrower than 50 characters stacks the blocks.
#pragma once
#include <vector>

#include "app/PrintContextText.h"

class CPCReclaim : public CPrintContextText {
    DECLARE_CLASS_RECORD()
public:
    CPCReclaim();

    // Points the shared item cursor at the items of the reclamation row and its product.
    void BeginRowDetails(CRecordset* row) override;
    // The item lines; 1 when the page filled before the last one.
    int PrintRowDetails() override;
    int RenderPage() override;

    CString PrintTitle();

    // Where the order settings that the protocol reads live.
    static constexpr const wchar_t* kOrderSettingsPath = L"Forms\\form_order_detail";

private:
    // The text without diacritics on the page.
    void Put(const CString& text, int line, int column, int width, wchar_t alignment);
    CString Caption(size_t index) const;
    void PrintBody();
    void PrintSignatures();

    std::vector<CString> m_captions;
    CString m_options;      // PrintOptions: F frames, S the supplier block
    CString m_packaging;    // of the reclaimed product
    CString m_idProduct;
};
