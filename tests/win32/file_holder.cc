// file_holder: another program holding a file open for the tests, as a virus scanner or a sync
// client does for a moment, but for as long as the test wants:
//   file_holder PATH    opens PATH for reading, sharing only reading (no writing, no
//                       deletion), writes "held\n" to standard output, and keeps the file
//                       open until it is ended
// Exit status 1 when it could not open the file, 2 for bad usage.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD count = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &count, nullptr);
  Sleep(INFINITE);
  CloseHandle(file);
  return 0;
}
