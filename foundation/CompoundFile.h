// The compound package: a folder tree (files with their last-write times) and
// a registry key tree (values, subkeys, classes) in one archive stream. The
// layout is read by the central server byte for byte:
//   folder level: { u32 attributes, u16 name bytes, UTF-16 name,
//                   folder: its own level | file: u32 size, FILETIME, data }
//                 closed by u32 0xFFFFFFFF;
//   registry key: { u32 name chars, name, u32 type, u32 size, data } 0xFFFFFFFF
//                 { u32 name chars, name, u32 class chars, class, key } 0xFFFFFFFF.
// All integers little-endian; names carry no terminator.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CryptFile.h"
#include "foundation/Object.h"
#include "foundation/ProgressSink.h"

class CCompoundFile : public CObject {
    DECLARE_CLASS_RECORD()
public:
    static constexpr uint32_t kEndMark = 0xFFFFFFFF;
    static constexpr DWORD kMaxName = 260;       // names and full paths stay below this
    static constexpr DWORD kMaxValueData = 8192;  // registry value data, bytes
    static constexpr DWORD kMaxClass = 4095;      // registry key class, characters

    CCompoundFile();
    ~CCompoundFile() override;  // closes the stream

    // A name from a package that stays one entry inside its destination: not
    // empty, under kMaxName, not "." or "..", and free of separators, drive or
    // stream colons, wildcards and the other characters no file name holds.
    static bool IsSafeEntryName(const std::wstring& name);

    // Reserved; keeps the place of an operation derived packages may have.
    virtual int Reserved(int, int) { return 3; }
    // A wsprintfW format taking the entry name, shown while packing (1) or
    // unpacking (0) a file; null for no text.
    virtual const wchar_t* GetProgressFormat(int packing);

    void SetProgress(CProgressSink* progress) { m_progress = progress; }
    CProgressSink* GetProgress() const { return m_progress; }
    // Opened and closed by the owner of the package.
    CCryptFile& Stream() { return m_stream; }

    [[nodiscard]] bool WriteUInt32(uint32_t value);
    // The value, or 0 when fewer than 4 bytes came.
    uint32_t ReadUInt32();

    // One folder level of path (ending in "\") + mask, recursing into folders.
    [[nodiscard]] bool AddFolder(const wchar_t* path, const wchar_t* mask);
    [[nodiscard]] bool AddFileData(const wchar_t* path, const WIN32_FIND_DATAW& find);
    // Unpacks a package that is one folder level into destination (ending in
    // "\"). Names that would leave the destination are refused before
    // anything is written. Files are written under temporary names and put in
    // place (with the folders they need) only after the whole stream has been
    // read to its end and found intact, all of them or, on any failure, none.
    [[nodiscard]] bool ExtractFolder(const wchar_t* destination);
    // One folder level inside a longer archive (tags and further sections
    // follow it): its files wait under temporary names until the owner has
    // read the stream to its end (CCryptFile::ReadToEnd) and calls
    // CommitExtracted; DiscardExtracted (or the destructor) removes them.
    [[nodiscard]] bool ExtractSection(const wchar_t* destination);
    // Puts every waiting file in place as one set: when one cannot be, those
    // already placed are put back as they were and the result is false.
    [[nodiscard]] bool CommitExtracted();
    void DiscardExtracted();
    // Writes one file of the stream under a temporary name beside path and
    // adds it to the files waiting for CommitExtracted.
    [[nodiscard]] bool ExtractFile(const wchar_t* path, uint32_t size, const FILETIME& lastWrite);

    // buffer: a work buffer of kMaxValueData bytes.
    [[nodiscard]] bool AddRegistryTree(HKEY key, uint8_t* buffer);
    // A registry tree ends its archive: it is read whole and the stream
    // checked to its end before the first value is written.
    [[nodiscard]] bool ReadRegistryTree(HKEY key);
    [[nodiscard]] bool ReadRegistryValues(HKEY key, uint8_t* buffer);
    // The registry tree that ends an archive, read whole and the stream
    // checked to its end, but kept until ApplyRegistryImage writes it: a
    // restore first puts its files in place.
    [[nodiscard]] bool ReadRegistryImage();
    [[nodiscard]] bool ApplyRegistryImage(HKEY key);

protected:
    CCryptFile m_stream;
    CProgressSink* m_progress = nullptr;

private:
    struct RegistryNames;
    struct RegistryImage;
    struct PendingFile {
        std::wstring temporary;
        std::wstring final;
    };
    bool ExtractLevel(const wchar_t* destination, const std::wstring& temporaryFolder);
    bool ExtractFileIn(const wchar_t* path, const std::wstring& temporaryFolder, uint32_t size,
                       const FILETIME& lastWrite);
    bool IsPendingPath(const std::wstring& path) const;
    bool AddRegistryKey(HKEY key, uint8_t* data, RegistryNames& names);
    bool ReadRegistryKey(RegistryImage& image, uint8_t* data, RegistryNames& names, int depth);
    static bool ApplyRegistryKey(HKEY key, const RegistryImage& image);
    bool ReadName(uint32_t length, uint32_t limit, wchar_t* into);
    bool WriteBytes(const void* bytes, DWORD count) { return count == 0 || m_stream.Write(bytes, count) == count; }
    bool ReadBytes(void* bytes, DWORD count) { return count == 0 || m_stream.Read(bytes, count) == count; }
    bool ReadU32(uint32_t* value);
    void ShowProgressText(int packing, const wchar_t* name);

    std::vector<PendingFile> m_pending;  // unpacked files waiting for CommitExtracted
    std::vector<std::wstring> m_pendingFolders;  // folders they need, parents first
    std::unique_ptr<RegistryImage> m_registryImage;  // read by ReadRegistryImage
};
