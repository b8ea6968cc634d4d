#pragma once

// The API page's texts: the OSC addresses the program answers and the steps that set up
// clips started by incoming timecode, each a name and its explanation, with the running
// text around them. Constant data, built once.

#include <QString>
#include <QStringList>

#include <vector>

namespace orvelo {

struct ReferenceRow {
    QString name;
    QString explanation;
};

QString oscReferenceIntroduction();
// Case, prefix, numeric arguments, press and release.
QStringList oscReferenceBullets();
// Eighteen rows, one per address or group of addresses.
const std::vector<ReferenceRow>& oscReferenceRows();
QString oscReferenceExample();

QString timecodeControlIntroduction();
// Five rows: four numbered steps, then the incoming-timecode window.
const std::vector<ReferenceRow>& timecodeControlSteps();
QString timecodeControlClosing();

}  // namespace orvelo
