/*
 * Holds only CBookmark's class record, based on CObject; its methods are inline.
 */
#include "database/Bookmark.h"

DEFINE_CLASS_RECORD(CBookmark, CObject);
