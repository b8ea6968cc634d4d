#pragma once

// The user guide's texts: its heading and introduction, and fourteen sections in the order
// of the main window's layout (top to bottom, left to right), then the settings pages, tools
// and menus around it. Each item names a control or topic as the operator sees it and says
// what it does. Constant data, built once.

#include <QString>

#include <vector>

namespace orvelo {

// The product's name as every help text shows it.
inline constexpr const char16_t* kProductName = u"ORVELO";

struct GuideItem {
    QString title;
    QString explanation;
};

struct GuideSection {
    QString title;
    std::vector<GuideItem> items;
};

QString guideHeading();
QString guideIntroduction();
const std::vector<GuideSection>& guideSections();

}  // namespace orvelo
