// Numbers of the Czech string table (resources/Strings.rc). Code refers to
// user-interface texts only through these.
#pragma once

#define IDS_CANNOT_OPEN 61
#define IDS_ERROR_CAPTION 68
#define IDS_TABLE_RECREATE_QUESTION 40019
#define IDS_FOLDER_CREATE_FAILED 64
#define IDS_FOLDER_NAME_INVALID 65
#define IDS_KEEP_CHANGES_QUESTION 60
#define IDS_DELETE_ONE_QUESTION 80
#define IDS_DELETE_FEW_QUESTION 81
#define IDS_DELETE_MANY_QUESTION 82
#define IDS_DELETE_REFERENCED 190
