// Any bytes opened as the player opens a puzzle file: read, decoded, dealt
// and cut.
#include "fuzz_app.h"
#include "player_state.h"
#include "tile_mender_doc.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    PlayerState state;
    CTileMenderDoc doc(state);
    QString why;
    doc.openData(bytes, QStringLiteral("fuzz.puz"), &why);
    return 0;
}
