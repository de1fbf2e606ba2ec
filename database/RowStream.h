// CRowStream: one pass over a table's current rows in ascending record order.
// A large table is mapped, and on this platform the first read of each mapped
// page costs several times more than copying it from the file: a pass over a
// freshly opened table of tens of megabytes would spend most of its time
// there. So where the pages of the mapped view are not yet in the working set,
// the rows the file holds unchanged come through a buffer read from the file;
// pages already there are read where they are. Changed, removed and appended
// rows come from memory as the table shows them. Tables read whole at the
// open, and kinds without fixed-length rows, are read in place.
#pragma once
#include <windows.h>

#include <vector>

#include "database/DatabaseFile.h"

class CRowStream {
public:
    explicit CRowStream(CDatabaseFile& table);
    ~CRowStream();
    CRowStream(const CRowStream&) = delete;
    CRowStream& operator=(const CRowStream&) = delete;

    // The current bytes of a row (appended rows below zero), as GetRecordPtr with kRowCurrent
    // gives them; null when the row is removed or not there. File rows are asked for in
    // ascending order; a row asked for out of order is still right, only read again.
    const BYTE* Row(int index);

    // Bytes of the file read through the buffer in one go, and the spans of the mapped view
    // whose presence in the working set decides between reading them there or from the file.
    // Each read costs tens of microseconds beyond the copy, and a larger buffer costs more to
    // bring back into use after a while; half a megabyte measured best between the two.
    static constexpr size_t kBufferBytes = 512 * 1024;

private:
    CDatabaseFile& m_table;
    // The calling thread's buffer; null: rows are read in place (also for a pass that starts
    // while another one on the thread holds the buffer, e.g. from a criterion's look-up).
    BYTE* m_buffer = nullptr;
    size_t m_length = 0;  // of a row
    int m_room = 0;       // rows the buffer holds
    int m_first = 0;      // the first row in the buffer
    int m_count = 0;      // rows in the buffer
    std::vector<bool> m_resident;  // per span of the view: its middle page is in the working set
};
