// Texts of the exchange steps that bring settings, the time and a new
// version of the program from the server.
#pragma once

#define IDS_XCHG_UPDATE_INSTALL 1408
#define IDS_XCHG_CONFIG_UNPACK_FAILED 1465
#define IDS_XCHG_CONFIG_DAMAGED 1470
#define IDS_CONFIG_FILE_SIGNATURE 1712
#define IDS_CONFIG_FILE_FAILED 1713


// Backup and restore.
#define IDS_BACKUP_DONE 4408
#define IDS_BACKUP_FAILED 4409
#define IDS_RESTORE_DONE 4410
#define IDS_RESTORE_FAILED 4411

// The backup form.
#define IDD_FORM_BACKUP 200
#define IDC_BACKUP_FILE 100
#define IDC_BACKUP_CHOOSE 102
#define IDC_BACKUP_RUN 103
