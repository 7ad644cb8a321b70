// Any bytes as a picture file: the structure check, the player's own JPEG
// decode and the loader both programs use.
#include "fuzz_app.h"
#include "imaging.h"
#include "jpeg_decode.h"
#include "picture_check.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    picture_check::whyRefused(bytes);
    imaging::jpegScanCount(bytes, imaging::kMaxJpegScans);
    jpeg_decode::declaredSize(bytes);
    QImage decoded;
    jpeg_decode::decode(bytes, QSize(2048, 2048), decoded);
    ToolkitBitmap loaded;
    QString why;
    imaging::loadFromData(bytes, loaded, 24, QSize(2048, 2048), &why);
    return 0;
}
