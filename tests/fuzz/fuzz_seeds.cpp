// Writes each fuzz target's starting files into FOLDER/<target>/: a sound
// puzzle, a saved game of it, pictures in every format the loader takes, a
// library file. The fuzzers mutate from these, so they begin inside the
// formats rather than at random bytes.
//
//   fuzz_seeds FOLDER

#include "crt_random.h"
#include "fuzz_app.h"
#include "hostile_pictures.h"
#include "saved_game.h"
#include "test_files.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool put(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray savedGameBytes()
{
    // Every piece of a 20 x 15 puzzle once: two in a tray, five on the
    // board, the rest in the box.
    saved_game::SavedGame game;
    game.elapsed = 61000;
    saved_game::TrayEntry tray;
    tray.pieces = {{1, 0, 1, 10, 20, 0}, {2, 0, 0, 40, 20, 0}};
    game.trays.push_back(tray);
    game.trayTable = {1};
    for (int i = 3; i < 8; ++i)
        game.board.push_back({i, 0, i % 4, i * 30, 50, 0});
    game.box.push_back({0, 0, 0, 0});
    for (int i = 8; i < 300; ++i)
        game.box.push_back({i % 20, i / 20, i % 4, 0});
    game.maximumScroll = 100;
    return saved_game::write(game);
}

} // namespace

int main(int argc, char** argv)
{
    startFuzzApplication(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    crt::srand(1);
    const QByteArray small = testfiles::puzzleBytes(testfiles::makePuzzle(4, 3, 24));
    const QImage picture = testfiles::patternImage(64, 48);
    using testfiles::encode;
    const bool ok = put(root + "/puzzle_file_fuzz", "small.puz", small)
        && put(root + "/puzzle_file_fuzz", "wide.puz", testfiles::puzzleBytes(testfiles::makePuzzle(10, 2, 16, false)))
        && put(root + "/puzzle_open_fuzz", "small.puz", small)
        && put(root + "/saved_game_fuzz", "game.sav", savedGameBytes())
        && put(root + "/picture_fuzz", "picture.jpg", encode(picture, "JPEG", 75))
        && put(root + "/picture_fuzz", "picture.png", encode(picture, "PNG"))
        && put(root + "/picture_fuzz", "picture.bmp", encode(picture, "BMP"))
        && put(root + "/picture_fuzz", "picture.gif", hostile::gifCanvas(2, 2))
        && put(root + "/profile_fuzz", "puzzle.ini",
               "[Puzzle]\r\nPuzzle_Count=2\r\n[Puzzle1]\r\nName=Sample\r\nColumns=6\r\nRows=5\r\n"
               "[Puzzle2]\r\nName=Beach\r\nColumns=20\r\nRows=15\r\n")
        && QDir().mkpath(root + "/puzzle_shapes_fuzz");
    return ok ? 0 : 1;
}
