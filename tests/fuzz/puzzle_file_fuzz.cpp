// Any bytes as a puzzle file: the full read and the preview's read of the
// picture alone.
#include "fuzz_app.h"
#include "puzzle_file.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    PuzzleFileData puzzle;
    QString why;
    puzzle_file::read(bytes, puzzle, &why);
    QByteArray picture;
    puzzle_file::readPicture(bytes, picture, &why);
    return 0;
}
