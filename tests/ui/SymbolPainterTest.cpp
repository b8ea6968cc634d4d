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
