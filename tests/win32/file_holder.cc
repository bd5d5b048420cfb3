// file_holder: another program at the tests' files, as a virus scanner, a sync client or a
// person in Explorer would be:
//   file_holder PATH             opens PATH for reading, sharing only reading (no writing, no
//                                deletion), writes "held\n" to standard output, and keeps the
//                                file open until it is ended
//   file_holder --rename FROM TO renames the file or folder FROM to TO (MoveFileExW, no
//                                replacing); when that is refused, writes the system's error
//                                code to standard output
// Exit status 1 when it could not open the file or rename the name, 2 for bad usage.
#include <windows.h>

#include <string>

namespace {

void Write(const std::string& text) {
  DWORD count = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &count,
            nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wstring(argv[1]) == L"--rename") {
    if (MoveFileExW(argv[2], argv[3], 0)) return 0;
    Write(std::to_string(GetLastError()) + "\n");
    return 1;
  }
  if (argc != 2) return 2;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  Write("held\n");
  Sleep(INFINITE);
  CloseHandle(file);
  return 0;
}
