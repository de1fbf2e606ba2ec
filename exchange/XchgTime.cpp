/*
 * Sets the local clock from a 16-byte time that the server sends as a file. The request carries
 * the current local time as its stamp; the received file is opened in plain mode, decoded by
 * ReadServerTime and then deleted. The result is true only when the clock was really set.
 */
#include "exchange/XchgTime.h"

#include <string>

#include "foundation/CryptFile.h"
#include "foundation/Seams.h"

namespace {

constexpr int kTimeStep = 6;
constexpr DWORD kTimeBytes = 16;

}  // namespace

bool ReadServerTime(const uint8_t* bytes, size_t count, SYSTEMTIME* out) {
    if (count != kTimeBytes) return false;
    WORD fields[8];
    // Each field is 16 bits with the low byte first: E8 07 gives 0x07E8, the year 2024.
    for (int i = 0; i < 8; ++i) fields[i] = static_cast<WORD>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    out->wYear = fields[0];
    out->wMonth = fields[1];
    out->wDayOfWeek = fields[2];
    out->wDay = fields[3];
    out->wHour = fields[4];
    out->wMinute = fields[5];
    out->wSecond = fields[6];
    out->wMilliseconds = fields[7];
    return true;
}

bool SynchronizeTime(CXchgTransport& transport, IXchgStepView& view) {
    SYSTEMTIME now;
    seams::GetLocalTimeNow(&now);
    std::wstring file;
    const StepDownload download = ReceiveStepFile(transport, view, kTimeStep, L'T', now, &file);
    // In these two cases file is still empty; a broken transfer goes on, so that its remains are
    // deleted below.
    if (download == StepDownload::kNoConnection || download == StepDownload::kNoFolder) return false;

    bool set = false;
    if (download == StepDownload::kArrived) {
        CCryptFile stream;
        if (stream.Open(file.c_str(), GENERIC_READ, CCryptFile::kModePlain, nullptr)) {
            uint8_t bytes[kTimeBytes];
            const DWORD got = stream.Read(bytes, sizeof bytes);
            SYSTEMTIME time;
            // A file shorter than 16 bytes is refused before time is used, and the clock stays as
            // it was.
            if (ReadServerTime(bytes, got, &time)) set = seams::SetLocalClock(&time) != FALSE;
            (void)stream.Close();
        }
    }
    // The file lives only during the step, also when its transfer broke off.
    DeleteFileW(file.c_str());
    return set;
}
