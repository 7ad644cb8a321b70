// Any bytes as a profile file (the library puzzle.ini is one): read whole,
// looked up and written to.
#include "fuzz_app.h"
#include "profile.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/profile-fuzz-%1.ini").arg(::getpid());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const profile::Snapshot snapshot(path);
    snapshot.readString(QStringLiteral("Puzzle"), QStringLiteral("Puzzle_Count"));
    snapshot.readInt(QStringLiteral("Puzzle1"), QStringLiteral("Columns"), 0);
    snapshot.sections();
    profile::keys(path, QStringLiteral("Puzzle"));
    profile::writeString(path, QStringLiteral("Puzzle"), QStringLiteral("Puzzle_Count"), QStringLiteral("7"));
    profile::deleteKey(path, QStringLiteral("Puzzle1"), QStringLiteral("Name"));
    return 0;
}
