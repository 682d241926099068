// kalto5-art <dir>: draws the main window's pictures (landscapes of ridges
// and conifer forest) and saves them into <dir> as JPEG files. The pictures
// are drawn from fixed seeds, so every build makes the same files.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>

namespace {

// The recipe for one picture, free of pixels: paintScene scales it to the size asked for, so one
// scene can serve several pictures. It works with a single ridge or a single tree row too.
struct Scene {
    QColor skyTop;
    QColor skyBottom;
    bool sun;
    int ridges;        // mountain ridges behind the forest
    int treeRows;      // rows of conifers, far to near
    double forestTop;  // where the farthest tree row stands, as a share of the height
    quint32 seed;
};

// Blends each channel in a straight line: t = 0 gives a, t = 1 gives b. Alpha is not carried over,
// so the result is opaque. Keep t within 0 to 1, as QColor accepts no channel outside that range.
QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Fills the area between a wavy crest and the bottom edge. The three sine weights add up to 1, so
// the crest stays within amplitude of base. Each call takes six numbers from rng, so adding or
// dropping a ridge changes everything drawn after it.
void drawRidge(QPainter& p, int w, int h, double base, double amplitude, const QColor& colour,
               QRandomGenerator& rng)
{
    const double phase1 = rng.bounded(6.28), phase2 = rng.bounded(6.28), phase3 = rng.bounded(6.28);
    // With t running to about one full turn, these are the numbers of waves across the picture:
    // 1.5 to 3 broad ones, 4 to 7 smaller ones and 11 to 17 fine ones.
    const double f1 = 1.5 + rng.bounded(1.5), f2 = 4 + rng.bounded(3.0), f3 = 11 + rng.bounded(6.0);
    QPainterPath path;
    path.moveTo(0, h);
    for (int x = 0; x <= w; x += 2) {
        const double t = double(x) / w * 6.28;
        // y grows downwards, so subtracting makes a positive sum a peak.
        const double y = base - amplitude * (0.55 * std::sin(f1 * t + phase1)
                                             + 0.3 * std::sin(f2 * t + phase2)
                                             + 0.15 * std::sin(f3 * t + phase3));
        path.lineTo(x, y);
    }
    path.lineTo(w, h);
    path.closeSubpath();
    QLinearGradient fill(0, base - amplitude, 0, h);
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour.darker(130));
    p.fillPath(path, fill);
}

// ground is the y of the trunk's foot and x the middle of the tree; all other measures follow from
// height.
void drawConifer(QPainter& p, double x, double ground, double height, const QColor& colour)
{
    const double width = height * 0.42;
    p.fillRect(QRectF(x - width * 0.06, ground - height * 0.12, width * 0.12, height * 0.12),
               QColor(60, 40, 20));
    // Three tiers, each narrower and higher than the one below.
    for (int tier = 0; tier < 3; ++tier) {
        // For a height of 100 the tiers span 10 to 55, 37 to 82 and 64 to 109 above the ground.
        // They overlap, leaving no gap between them, and the tip ends 9% above the nominal height.
        const double bottom = ground - height * (0.1 + 0.27 * tier);
        const double top = bottom - height * 0.45;
        const double half = width * (0.5 - 0.12 * tier);
        QPainterPath tri;
        tri.moveTo(x - half, bottom);
        tri.lineTo(x + half, bottom);
        tri.lineTo(x, top);
        tri.closeSubpath();
        QLinearGradient shade(x - half, 0, x + half, 0);
        shade.setColorAt(0, colour.lighter(115));
        shade.setColorAt(1, colour.darker(125));
        p.fillPath(tri, shade);
    }
}

// Paints from back to front, each layer covering part of the one before: sky, sun, ridges, tree
// rows. A single generator feeds ridges and trees, so the order of the random calls is part of the
// picture.
QImage paintScene(QSize size, const Scene& s)
{
    // A new QImage has undefined pixels; the sky fill below covers them all.
    QImage img(size, QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator rng(s.seed);

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, s.skyTop);
    sky.setColorAt(1, s.skyBottom);
    p.fillRect(img.rect(), sky);

    if (s.sun) {
        const QPointF centre(w * 0.74, h * 0.28);
        const double r = h * 0.35;
        QRadialGradient glow(centre, r);
        glow.setColorAt(0, QColor(255, 250, 215, 255));
        glow.setColorAt(0.18, QColor(255, 240, 180, 230));
        glow.setColorAt(1, QColor(255, 230, 170, 0));
        // The square is enough because the glow is fully transparent from radius r outwards, so no
        // edge shows.
        p.fillRect(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), glow);
    }

    // Ridges fade into the sky with distance.
    const QColor farRidge = mix(QColor(40, 70, 90), s.skyBottom, 0.55);
    const QColor nearRidge(25, 60, 45);
    for (int i = 0; i < s.ridges; ++i) {
        // t runs from 0 for the farthest ridge to 1 for the nearest; a lone ridge counts as
        // nearest, which also avoids dividing by zero.
        const double t = s.ridges > 1 ? double(i) / (s.ridges - 1) : 1.0;
        // With forestTop 0.55 and three ridges the bases lie at 0.37, 0.42 and 0.47 of the height.
        // Nearer ridges sit lower and are flatter, so those behind can show above them.
        const double base = h * (s.forestTop - 0.18 + 0.1 * t);
        drawRidge(p, w, h, base, h * (0.22 - 0.08 * t), mix(farRidge, nearRidge, t), rng);
    }

    // Tree rows, far to near: each bigger, darker and more closely packed.
    const QColor farTrees = mix(QColor(30, 90, 50), s.skyBottom, 0.35);
    const QColor nearTrees(0, 50, 10);
    for (int row = 0; row < s.treeRows; ++row) {
        const double t = s.treeRows > 1 ? double(row) / (s.treeRows - 1) : 1.0;
        // With forestTop 0.55 and three rows, the rows stand at about 0.66, 0.83 and 1.0 of the
        // height; the nearest always stands on the bottom edge.
        const double ground = h * (s.forestTop + (1.0 - s.forestTop) * (0.25 + 0.75 * t));
        const double treeHeight = h * (0.12 + 0.3 * t);
        const QColor colour = mix(farTrees, nearTrees, t);
        QLinearGradient land(0, ground - treeHeight * 0.2, 0, h);
        land.setColorAt(0, colour.darker(110));
        land.setColorAt(1, nearTrees.darker(150));
        // Laid before the row's own trees, this hides whatever earlier rows painted below it. The
        // rectangle runs past the bottom and is clipped.
        p.fillRect(QRectF(0, ground - treeHeight * 0.05, w, h), land);
        // Starts left of the picture and ends right of it, so that trees are cut by both edges
        // instead of leaving gaps there.
        for (double x = -treeHeight * 0.2; x < w + treeHeight * 0.2;
             x += treeHeight * (0.22 + rng.bounded(0.2))) {
            // Kept in a variable because it is used twice: a shorter tree also stands slightly
            // lower.
            const double jitter = treeHeight * rng.bounded(0.3);
            drawConifer(p, x, ground + jitter * 0.3, treeHeight - jitter,
                        mix(colour, nearTrees, rng.bounded(0.3)));
        }
        // A band of mist in front of all but the nearest row.
        if (row + 1 < s.treeRows) {
            QLinearGradient mist(0, ground - treeHeight * 0.4, 0, ground);
            mist.setColorAt(0, QColor(255, 255, 255, 0));
            mist.setColorAt(1, QColor(235, 240, 235, 70));
            p.fillRect(QRectF(0, ground - treeHeight * 0.4, w, treeHeight * 0.4), mist);
        }
    }
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which loads the platform plugin in its constructor.
    // Offscreen lets a build machine without a display run this; a value set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kalto5-art <dir>\n");
        return 2;
    }
    if (!QImageWriter::supportedImageFormats().contains("jpeg")) {
        std::fprintf(stderr, "kalto5-art: this Qt has no JPEG writer (the imageformats "
                             "plugin qjpeg is missing); the pictures cannot be made\n");
        return 1;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.absolutePath())) {
        std::fprintf(stderr, "kalto5-art: cannot make %s\n", argv[1]);
        return 1;
    }

    const Scene dusk{QColor(70, 120, 180), QColor(250, 215, 160), true, 3, 3, 0.55, 11};
    const Scene band{QColor(20, 60, 40), QColor(150, 190, 150), false, 2, 1, 0.6, 23};
    const Scene woods{QColor(120, 170, 200), QColor(210, 230, 210), false, 1, 4, 0.3, 37};
    // The scenes are held by reference and must outlive this table. A reused scene is painted
    // afresh, not scaled down: another ratio of width to height changes how many trees fit in a
    // row.
    const struct {
        const char* name;
        QSize size;
        const Scene& scene;
    } pictures[] = {
        {"forest.jpg", {690, 455}, dusk},
        {"Resource.jpg", {690, 106}, band},
        {"forests.jpg", {690, 200}, woods},
        {"SmallResource.jpg", {271, 61}, band},
        {"Smallforests.jpg", {261, 61}, woods},
    };
    for (const auto& pic : pictures) {
        const QString path = dir.filePath(QString::fromLatin1(pic.name));
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        // The first failure ends the run; pictures already written stay in the folder.
        if (!writer.write(paintScene(pic.size, pic.scene))) {
            std::fprintf(stderr, "kalto5-art: cannot write %s: %s\n", qUtf8Printable(path),
                         qUtf8Printable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}
