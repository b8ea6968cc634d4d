#include "ui/symbols/SymbolPainter.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include <set>
#include <string_view>

using namespace orvelo;

namespace {

// The share of the 64×64 image that the symbol covers, and whether it stayed in its box.
struct Coverage {
    double inked = 0;
    bool insideBox = true;
};

Coverage drawAt64(std::string_view name) {
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintSymbol(painter, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), QRectF(16, 16, 64, 64),
                Qt::white);
    painter.end();
    Coverage coverage;
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) continue;
            const bool inBox = x >= 12 && x < 84 && y >= 12 && y < 84;  // a pen's half width of slack
            coverage.insideBox = coverage.insideBox && inBox;
            inked += inBox ? 1 : 0;
        }
    }
    coverage.inked = inked / (64.0 * 64.0);
    return coverage;
}

}  // namespace

TEST(SymbolPainter, EverySymbolHasOneNameAndDrawsVisiblyInsideItsBox) {
    std::set<std::string_view> names;
    for (const auto group : {transportSymbols(), playlistSymbols(), audioTransitionSymbols(), settingsSymbols()}) {
        for (const SymbolEntry& entry : group) {
            SCOPED_TRACE(std::string(entry.name));
            EXPECT_TRUE(names.insert(entry.name).second) << "two symbols share a name";
            const Coverage coverage = drawAt64(entry.name);
            EXPECT_GT(coverage.inked, 0.02);
            EXPECT_TRUE(coverage.insideBox);
        }
    }
}

TEST(SymbolPainter, AnUnknownNameDrawsNothing) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EXPECT_FALSE(paintSymbol(painter, u"no.such.symbol", QRectF(0, 0, 32, 32), Qt::white));
    painter.end();
    EXPECT_EQ(image, [] {
        QImage blank(32, 32, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }());
    EXPECT_TRUE(symbolIcon(u"no.such.symbol", Qt::white, 16).isNull());
    EXPECT_FALSE(symbolIcon(u"play.fill", Qt::white, 16).isNull());
}

namespace {

struct SymbolPaint {
    const char* what;
    double pixelRatio;
    QRectF box;
    QColor color;
    QTransform turn;  // the painter's own transform
    double opacity = 1.0;
};

QImage background(double pixelRatio) {
    QImage image(int(48 * pixelRatio), int(48 * pixelRatio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(QColor(30, 30, 30));
    return image;
}

// The largest difference of one colour channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

}  // namespace

// Symbols painted one after another at one place, each differing from the last in one way
// (a selected row's colour, a larger text size, a sharper screen, a shift by part of a
// pixel): each must look as its paths draw it, not as a copy kept for the one before.
TEST(SymbolPainter, EachPaintLooksAsItsPathsDrawItWhateverWasPaintedBefore) {
    const QColor secondary(150, 150, 150);
    const QColor red(255, 59, 48);
    const QTransform none;
    const SymbolPaint paints[] = {
        {"a row's bin", 1.0, QRectF(10, 10, 14.4, 14.4), red, none},
        {"the same again", 1.0, QRectF(10, 10, 14.4, 14.4), red, none},
        {"selected: white", 1.0, QRectF(10, 10, 14.4, 14.4), Qt::white, none},
        {"see-through colour", 1.0, QRectF(10, 10, 14.4, 14.4), QColor(255, 59, 48, 217), none},
        {"larger text", 1.0, QRectF(10, 10, 16.8, 16.8), red, none},
        {"a quarter pixel across", 1.0, QRectF(10.25, 10, 14.4, 14.4), red, none},
        {"half a pixel down", 1.0, QRectF(10, 10.5, 14.4, 14.4), red, none},
        {"sharper screen", 2.0, QRectF(10, 10, 14.4, 14.4), red, none},
        {"sharper screen, half a pixel across", 2.0, QRectF(10.5, 10, 14.4, 14.4), red, none},
        {"scaled painter", 1.0, QRectF(5, 5, 14.4, 14.4), red, QTransform::fromScale(2, 2)},
        {"turned painter", 1.0, QRectF(10, 10, 14.4, 14.4), red, QTransform().rotate(10)},
        {"dimmed painter", 1.0, QRectF(10, 10, 14.4, 14.4), red, none, 0.4},
        {"back to the first", 1.0, QRectF(10, 10, 14.4, 14.4), red, none},
    };
    for (const SymbolPaint& paint : paints) {
        for (const auto group : {playlistSymbols(), transportSymbols()}) {
            for (const SymbolEntry& entry : group) {
                SCOPED_TRACE(std::string(paint.what) + ", " + std::string(entry.name));
                QImage painted = background(paint.pixelRatio);
                QImage drawn = painted.copy();
                for (auto [image, throughName] : {std::pair{&painted, true}, std::pair{&drawn, false}}) {
                    QPainter painter(image);
                    painter.setTransform(paint.turn);
                    painter.setOpacity(paint.opacity);
                    if (throughName)
                        paintSymbol(painter, QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size())),
                                    paint.box, paint.color);
                    else
                        drawSymbolPaths(painter, entry.draw, paint.box, paint.color);
                }
                // A copy blends its edges in two steps, so an edge pixel may round a few
                // levels apart; a wrong size, colour or place is tens of levels off.
                EXPECT_LE(largestDifference(painted, drawn), 12);
            }
        }
    }
}
