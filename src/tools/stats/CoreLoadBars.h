#pragma once

// One column per processor, its fill rising from the bottom by the processor's share, in
// the share's usage colour. 36 points high, 3 points between the columns.

#include <QWidget>

#include <vector>

namespace orvelo {

class CoreLoadBars final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;
    static constexpr int kSpacing = 3;

    explicit CoreLoadBars(QWidget* parent = nullptr);

    void setLoads(const std::vector<double>& loads);
    const std::vector<double>& loads() const { return loads_; }
    // The column of processor `index`, and its fill.
    QRectF columnRect(size_t index) const;
    QRectF fillRect(size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> loads_;
};

}  // namespace orvelo
