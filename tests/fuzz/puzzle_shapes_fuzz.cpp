// Puzzle files that every check accepts but with the oddest values it
// allows (cells of one pixel, knobs as wide as half a cell, offsets at their
// limits, pictures a little off the grid), opened and every piece cut at
// every turn: the bytes pick the values, so the fuzzer spends its time in
// the outlines and the cutting rather than in the file's checks.
#include "fuzz_app.h"
#include "player_state.h"
#include "puzzle_file.h"
#include "tile_mender_doc.h"

#include <QBuffer>
#include <QImage>

#include <fuzzer/FuzzedDataProvider.h>

#include <map>

namespace {

QByteArray jpegOf(int w, int h)
{
    static std::map<std::pair<int, int>, QByteArray> made;
    QByteArray& bytes = made[{w, h}];
    if (bytes.isEmpty()) {
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 50);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    PuzzleFileData puzzle;
    puzzle.columns = in.ConsumeIntegralInRange(1, 12);
    puzzle.rows = in.ConsumeIntegralInRange(1, 12);
    puzzle.cellSize = in.ConsumeIntegralInRange(1, 64);
    const int a = puzzle.cellSize;
    const int w = std::max(1, puzzle.columns * a + in.ConsumeIntegralInRange(-8, 8));
    const int h = std::max(1, puzzle.rows * a + in.ConsumeIntegralInRange(-8, 8));
    puzzle.picture = jpegOf(w, h);
    puzzle.guide = jpegOf(std::max(1, w + in.ConsumeIntegralInRange(-4, 4)), h);
    puzzle.rotationAllowed = in.ConsumeIntegralInRange(0, 1);
    for (int i = 0; i < puzzle.columns * puzzle.rows; ++i) {
        auto kind = [&] { return in.ConsumeIntegralInRange(-1, 1); };
        auto offset = [&] { return in.ConsumeIntegralInRange(-a / 4, a / 4); };
        PieceRecord r;
        r.lrDiameter = in.ConsumeIntegralInRange(0, a / 2);
        r.tbDiameter = in.ConsumeIntegralInRange(0, a / 2);
        r.topKind = kind();
        r.bottomKind = kind();
        r.leftKind = kind();
        r.rightKind = kind();
        r.topDx = offset();
        r.topDy = offset();
        r.bottomDx = offset();
        r.bottomDy = offset();
        r.leftDx = offset();
        r.leftDy = offset();
        r.rightDx = offset();
        r.rightDy = offset();
        puzzle.pieces.push_back(r);
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        puzzle_file::write(&buffer, puzzle);
    }
    PlayerState state;
    CTileMenderDoc doc(state);
    doc.setDevicePixelRatio(in.ConsumeBool() ? 2.0 : 1.0);
    if (doc.openData(bytes, QStringLiteral("fuzz.puz")) != CTileMenderDoc::OpenResult::Opened)
        return 0;
    PieceList& box = doc.boxList();
    for (int i = 0; i < box.size(); ++i) {
        CPiece& piece = *box.at(i);
        for (int turn = 0; turn < 4; ++turn) {
            piece.rotation = turn;
            doc.rebuildPiece(piece);
            (void)piece.image();
            (void)piece.fineOutline();
        }
    }
    (void)doc.guidePicture();
    return 0;
}
