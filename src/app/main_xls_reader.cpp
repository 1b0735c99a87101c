// pelicast-xls-reader -- FILE: the first worksheet of an Excel 97-2003 workbook on standard output, in the
// form the program reads (store/XlsReaderProtocol.h). The program runs it in a process of its own within
// a time and a memory limit (store/XlsReaderProcess.h), because FreeXL does not survive every damaged
// file; nothing else is meant to run it.

#include "store/XlsReaderProtocol.h"
#include "store/xls/XlsWorkbookReader.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <new>

#ifdef PELICAST_XLS_READER_TEST_FAULTS
#include <cstdlib>
#include <unistd.h>
#include <vector>

// Only in the build the tests use: the faults the program must survive, chosen by PELICAST_XLS_READER_FAULT.
static void TestFault()
{
    const char *Fault = std::getenv("PELICAST_XLS_READER_FAULT");
    if (!Fault)
        return;
    if (std::strcmp(Fault, "abort") == 0)
        std::abort();
    if (std::strcmp(Fault, "hang") == 0)
        while (true)
            pause();
    if (std::strcmp(Fault, "garbage") == 0) {
        std::fputs("W\t1900\nR\tt\xFF\xFE\n", stdout);
        std::exit(0);
    }
    if (std::strcmp(Fault, "unfinished") == 0) {
        std::fputs("W\t1900\nR\ttПервая строка\n", stdout);
        std::exit(0);
    }
    if (std::strcmp(Fault, "memory") == 0) {
        // Within the memory limit this fails; without one the reader goes on to read the file.
        std::vector<char> Block(std::size_t(3) << 29, 1);
        std::fprintf(stderr, "%d\n", Block[Block.size() / 2]);
    }
}
#endif

int main(int argc, char **argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--") != 0) {
        std::fputs("usage: pelicast-xls-reader -- FILE\n", stderr);
        return 64;
    }
    try {
#ifdef PELICAST_XLS_READER_TEST_FAULTS
        TestFault();
#endif
        return ReadXlsWorkbook(QFile::decodeName(argv[2]), stdout);
    } catch (const std::bad_alloc &) {
        return XlsReaderBadFormat;
    }
}
