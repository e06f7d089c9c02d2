// The skin renderer as a developer runs it.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "tests/TestProcess.h"

namespace {

// Code is the exit code, or -1 when the process ended by crashing; err holds everything it wrote
// to stderr.
struct Outcome {
    int code;
    QString err;
};

// Runs the renderer with the given arguments and waits up to 60 seconds for it to finish.
Outcome Shot(const QStringList& args) {
    brom_test::CTestProcess p;
    p.start(SKINSHOT_EXE, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

// Skin paths are resolved under the directory named by this environment variable, so the test
// needs it set.
QString Source(const char* rel) {
    return QString::fromUtf8(std::getenv("BROMMELIVANTOS_SOURCE_DIR")) + "/" + rel;
}

}  // namespace

TEST(Skinshot, RendersTheDemoSkinAtTheAskedDpi) {
    QTemporaryDir dir;
    QString out = dir.filePath("demo.png");
    Outcome r = Shot({Source("skin/demo/demo.xml"), out, "--dpi", "144"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QImage img(out);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(1500, 960));
    // The window surface is the dark background, not an empty picture.
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() - 3), QColor(0x15, 0x18, 0x1D));
    // The same output file is written again, so the size check below reads the second picture.
    Outcome sized = Shot({Source("skin/demo/demo.xml"), out, "--size", "640x480"});
    ASSERT_EQ(sized.code, 0);
    EXPECT_EQ(QImage(out).size(), QSize(640, 480));
}

TEST(Skinshot, BadArgumentsAndBrokenSkinsFailClearly) {
    QTemporaryDir dir;
    QString bad = dir.filePath("bad.xml");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Well-formed XML whose Unknown element the renderer must reject.
    f.write("<Window size=\"100,100\"><VerticalLayout><Unknown/></VerticalLayout></Window>");
    f.close();
    // Expected codes: 1 for bad arguments, 2 for a missing or unloadable skin, 3 for an output
    // folder that does not exist.
    struct Case {
        QStringList args;
        int code;
    } cases[] = {
        {{}, 1},
        {{Source("skin/demo/demo.xml"), dir.filePath("x.png"), "--dpi", "100"}, 1},
        {{Source("skin/demo/demo.xml"), dir.filePath("x.png"), "--size", "0x5"}, 1},
        {{dir.filePath("missing.xml"), dir.filePath("x.png")}, 2},
        {{bad, dir.filePath("x.png")}, 2},
        {{Source("skin/demo/demo.xml"), dir.filePath("no/such/folder/x.png")}, 3},
    };
    for (const Case& c : cases) {
        Outcome r = Shot(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        // Every failure must explain itself on stderr.
        EXPECT_FALSE(r.err.isEmpty());
    }
    // No failing run may leave an output picture behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.png")));
}
