// Any bytes as a saved game of a 300-piece puzzle; what is accepted must
// write back to bytes that read as the same game.
#include "fuzz_app.h"
#include "saved_game.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    saved_game::SavedGame game;
    QString why;
    if (saved_game::read(bytes, game, &why, 300) != saved_game::ReadResult::Ok)
        return 0;
    saved_game::SavedGame again;
    if (saved_game::read(saved_game::write(game), again, &why, 300) != saved_game::ReadResult::Ok || !(again == game))
        std::abort();
    return 0;
}
