// DBF table files: a dBASE-like header (version 3) with 53-byte field
// descriptors, fixed-length rows, and a memo file for memo columns. Opening
// checks the file's structure against the compiled-in definition and
// recreates a file that does not fit, keeping the old one aside.
#pragma once
#include <memory>

#include "database/DatabaseFile.h"
#include "database/DatabaseMemo.h"

class CDatabaseFileDBF : public CDatabaseFileFixedBase, public IMemoRowSource {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kHeaderSize = 32;
    static constexpr BYTE kHeaderEnd = 0x0D;
    static constexpr int kMaxRecreations = 6;

    explicit CDatabaseFileDBF(const TABLE_DEFINITION* definition = nullptr);
    ~CDatabaseFileDBF() override;

    // The caption of the table layer's questions: the application name, set by the shell (never owned).
    static void SetApplicationName(const CString* name);

    [[nodiscard]] HRESULT CreateEmptyFile(DWORD disposition) override;
    BYTE** AppendRecord() override;
    int DeleteRecord(int index) override;
    int LocateField(int column, const BYTE* record, const BYTE** data, int* length) const override;
    [[nodiscard]] HRESULT UpdateHeader(std::vector<BYTE>* header, int phase) override;
    [[nodiscard]] HRESULT DiscardChanges() override;
    bool HasPendingChanges() const override {
        return CDatabaseFileFixedBase::HasPendingChanges() || (m_memo && m_memo->PendingCount() > 0);
    }
    intptr_t GetFieldInfo(int column, int attribute) const override;
    [[nodiscard]] HRESULT Open(const wchar_t* path, int disposition) override;
    void Close() override;
    BOOL DeleteFile() override;
    // The memo file joins the table's commit: both are replaced as one.
    [[nodiscard]] HRESULT PrepareCommit(std::vector<ReplacedFile>& files) override;
    // In place, the memo file's changed blocks go with the table's changed rows.
    [[nodiscard]] HRESULT PlanCommit(CommitWork& work) override;
    void AbortCommit() override;

    // The first column whose file descriptor carries this name (byte-exact); -1 when none.
    int FindFieldIndex(const wchar_t* name) const;
    bool HasMemoColumns() const;
    CDatabaseMemo* Memo() const { return m_memo.get(); }
    // The memo text of a row's memo column, pending changes first; false when a block cannot be read.
    [[nodiscard]] bool ReadMemo(int row, int column, CString& out);

    const BYTE* ReadableMemoSlot(const MemoSlot& slot) override;
    BYTE* WritableMemoSlot(const MemoSlot& slot) override;

protected:
    bool LayOutRows() override;
    void ReleaseFiles() override;
    [[nodiscard]] HRESULT ReopenFiles(bool replaced) override;
    // The memo file was written in place with the rows: its blocks are the file's now, or, when the set
    // failed, the rows hold their old block numbers again and the texts stay pending.
    void SettleInPlace(bool committed) override;

private:
    enum class Structure { kSound, kTooShort, kMismatch };
    Structure CheckStructure();
    bool ConfirmRecreate(const CString& shownPath);
    [[nodiscard]] HRESULT Recreate(int disposition, bool keepOldFiles);
    const FIELD_DESCRIPTOR* DefinitionDescriptor(int column) const;
    // Where a memo column's block number lies in a row; -1 when it is not a memo column.
    int MemoOffset(const MemoSlot& slot) const;

    const BYTE* m_header = nullptr;
    const FIELD_DESCRIPTOR* m_descriptors = nullptr;
    std::vector<uint32_t> m_offsets;
    std::unique_ptr<CDatabaseMemo> m_memo;
    std::unique_ptr<CDatabaseMemo> m_releasedMemo;  // its cache while the files are being replaced
};
