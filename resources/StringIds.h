// Numbers of the Czech string table (resources/Strings.rc). Code refers to
// user-interface texts only through these.
#pragma once

#define IDS_CANNOT_OPEN 61
#define IDS_ERROR_CAPTION 68
#define IDS_TABLE_RECREATE_QUESTION 40019
#define IDS_FOLDER_CREATE_FAILED 64
#define IDS_FOLDER_NAME_INVALID 65
