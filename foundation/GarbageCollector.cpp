/*
 * Keeps temporary objects in a linked list whose head is the newest. Alloc links a node for memory
 * in which the caller then constructs an object; Collect takes nodes from the head, destroys their
 * objects and frees both blocks.
 */
#include "foundation/GarbageCollector.h"

#include <cstdlib>

#include "foundation/Seams.h"
#include "foundation/String.h"
#include "resources/StringIds.h"

DEFINE_CLASS_RECORD(CGarbageCollector, CObject);

constinit CGarbageCollector g_garbageCollector;

void* CGarbageCollector::Alloc(size_t size) {
    Node* node = static_cast<Node*>(std::malloc(sizeof(Node)));
    if (!node) return nullptr;
    void* memory = std::malloc(size);
    node->object = static_cast<CObject*>(memory);
    node->next = m_head;
    m_head = node;
    ++m_count;
    return memory;
}

void CGarbageCollector::Collect(int n) {
    if (m_count == 0) return;
    // A count of -1 moves away from 0, so the end of the list stops the loop.
    while (m_head && m_count != 0 && n != 0) {
        Node* node = m_head;
        // Alloc links the node even when the object's own malloc failed, so object can be null.
        if (node->object) {
            node->object->~CObject();
            std::free(node->object);
        }
        m_head = node->next;
        std::free(node);
        --m_count;
        --n;
    }
    if ((m_count != 0) != (m_head != nullptr)) {
        CString caption;
        caption.LoadResourceText(GetModuleHandleW(nullptr), IDS_ERROR_CAPTION);
        seams::ShowMessageBox(nullptr, L"Memory error, please restart your application", caption.Text(),
                              MB_OK | MB_ICONERROR);
    }
    if (m_count == 0) m_head = nullptr;
}
