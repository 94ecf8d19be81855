#include "private_folder.h"

#include <stdlib.h>

#include "advapi.h"
#include "file_path.h"
#include "wtext.h"

/* True when every access the list grants goes to `user` alone, or to the system account, which
 * can do everything anyway. */
static int only_user_allowed(PACL dacl, PSID user) {
  if (!dacl) return 0; /* no list: everyone may do everything */
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACE_HEADER* ace;
    if (!advapi.GetAce(dacl, i, (void**)&ace)) return 0;
    if (ace->AceType == ACCESS_DENIED_ACE_TYPE) continue;
    if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE) return 0;
    PSID sid = (PSID) & ((ACCESS_ALLOWED_ACE*)ace)->SidStart;
    if (!advapi.EqualSid(sid, user) && !advapi.IsWellKnownSid(sid, WinLocalSystemSid)) return 0;
  }
  return 1;
}

/* True when the folder open as `folder` is the entry `path` names in its parent folder itself,
 * not a link (a reparse point, or a link of the file system below) leading elsewhere. */
static int is_plain_folder(const wchar_t* path, HANDLE folder) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(folder, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return 0;
  }
  wchar_t* parent_path = wide_join(path, NULL, NULL);
  if (!parent_path) return 0;
  wide_strip_last(parent_path);
  wchar_t* reached = handle_final_path(folder);
  wchar_t* above = file_final_path(parent_path);
  wchar_t* expected = above ? wide_join(above, L"\\", path + wcslen(parent_path) + 1) : NULL;
  int plain = reached && expected && _wcsicmp(reached, expected) == 0;
  free(expected);
  free(above);
  free(reached);
  free(parent_path);
  return plain;
}

DWORD private_folder_check(const wchar_t* path, HANDLE folder, PSID user, PACL* dacl,
                           PSECURITY_DESCRIPTOR* found, const char** note) {
  PSID owner = NULL;
  *note = "The folder is a link or not a folder.";
  if (!is_plain_folder(path, folder)) return ERROR_ACCESS_DENIED;
  DWORD error = advapi.GetSecurityInfo(folder, SE_FILE_OBJECT,
                                       OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       &owner, NULL, dacl, NULL, found);
  *note = "The folder belongs to another user.";
  if (!error && (!owner || !advapi.EqualSid(owner, user))) return ERROR_ACCESS_DENIED;
  *note = NULL;
  return error;
}

DWORD private_folder_open(const wchar_t* path, PSID user, int* only_user, HANDLE* hold,
                          const char** note) {
  DWORD acl_size =
      sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + (user ? advapi.GetLengthSid(user) : 0);
  PACL acl = user ? (PACL)malloc(acl_size) : NULL;
  SECURITY_DESCRIPTOR descriptor;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
  PACL dacl = NULL;
  PSECURITY_DESCRIPTOR found = NULL;
  DWORD error = 0;
  *hold = INVALID_HANDLE_VALUE;
  *note = NULL;
  if (!acl || !advapi.InitializeAcl(acl, acl_size, ACL_REVISION) ||
      !advapi.AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                    FILE_ALL_ACCESS, user) ||
      !advapi.InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !advapi.SetSecurityDescriptorOwner(&descriptor, user, FALSE) ||
      !advapi.SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
      !advapi.SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) ||
      (!CreateDirectoryW(path, &attributes) && GetLastError() != ERROR_ALREADY_EXISTS) ||
      /* Listing is an access that takes part in sharing, as reading the attributes is not:
       * with it, the folder cannot be opened for deletion while this handle is open. */
      (*hold = CreateFileW(path, READ_CONTROL | FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL)) ==
          INVALID_HANDLE_VALUE) {
    error = GetLastError();
  } else if (!(error = private_folder_check(path, *hold, user, &dacl, &found, note))) {
    *only_user = only_user_allowed(dacl, user);
  }
  LocalFree(found);
  free(acl);
  if (error && *hold != INVALID_HANDLE_VALUE) {
    CloseHandle(*hold);
    *hold = INVALID_HANDLE_VALUE;
  }
  return error;
}
