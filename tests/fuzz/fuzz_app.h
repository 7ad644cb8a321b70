#pragma once
// What every fuzz target starts with: an application object on the
// offscreen platform (the document and the picture code expect one), and
// no file of the user's touched.

#include <QGuiApplication>

#include <cstdlib>

inline void startFuzzApplication(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own warnings about broken pictures would drown libFuzzer's report.
    qputenv("QT_LOGGING_RULES", "*=false");
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
}
