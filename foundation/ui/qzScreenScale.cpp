/*
 * Converts the screen's work area into 96-dpi units and compares it with the design screen to give
 * scale ratios, either for the primary screen or for one monitor. All metrics come from
 * ScreenMetrics. It returns the metrics injected by SetScreenMetrics when there are any. Otherwise
 * it reads the primary screen through Qt, or falls back to the design size when no GUI application
 * exists. The globals hold scaling and form-positioning state for other code. MulDiv and
 * RoundHalfEven supply the integer and rounding arithmetic.
 */
#include "foundation/ui/qzScreenScale.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <optional>

int DesignScreenWidth = 800;
int DesignScreenHeight = 600;
double ScreenZoomFactor = 1.0;
quint8 FormPositionMode = 0;
bool SkipMainFormBoundsRestore = false;
int SavedMainFormLeft = 0, SavedMainFormTop = 0, SavedMainFormWidth = 0, SavedMainFormHeight = 0;
TqzForm *PositionMainForm = nullptr;
TqzForm *PositionSubstituteOwner = nullptr;
int MainFormWidthLimit = 9999999;
int MainFormLeftLimit = -9999999;

namespace {
// While this holds a value, ScreenMetrics returns a copy of it and never touches Qt.
std::optional<TScreenMetrics> gInjected;

void MonitorSize(int monitor, int &w, int &h)
{
    const TScreenMetrics m = ScreenMetrics();
    // An out-of-range monitor index falls back to the primary work area through QList::value's
    // default.
    const QRect r = m.monitorWorkAreas.value(monitor, m.workArea);
    const int ppi = m.pixelsPerInch > 0 ? m.pixelsPerInch : 96;
    // Integer division truncates: 1920 pixels at 144 ppi gives 1920 * 96 / 144 = 1280.
    w = r.width() * 96 / ppi;
    h = r.height() * 96 / ppi;
}
} // namespace

TScreenMetrics ScreenMetrics()
{
    if (gInjected)
        return *gInjected;
    TScreenMetrics m;
    // A process whose application object is only a QCoreApplication, or that has none, gets no
    // screen. It then gets the design size, 96 ppi and an empty monitor list.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen) {
        m.workArea = QRect(0, 0, DesignScreenWidth, DesignScreenHeight);
        m.screenWidth = DesignScreenWidth;
        m.screenHeight = DesignScreenHeight;
        return m;
    }
    m.workArea = screen->availableGeometry();
    m.pixelsPerInch = qRound(screen->logicalDotsPerInch());
    m.screenWidth = screen->geometry().width();
    m.screenHeight = screen->geometry().height();
    for (const QScreen *s : QGuiApplication::screens())
        m.monitorWorkAreas.append(s->availableGeometry());
    return m;
}

void SetScreenMetrics(const TScreenMetrics *metrics)
{
    if (metrics)
        gInjected = *metrics;
    else
        gInjected.reset();
}

int RoundHalfEven(double value)
{
    // Under the default floating-point rounding mode, nearbyint rounds 2.5 to 2 and 3.5 to 4.
    return static_cast<int>(std::nearbyint(value));
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 product = qint64(a) * b;
    qint64 q = product / c;
    const qint64 r = product % c;
    // A remainder of at least half the divisor moves the truncated quotient one step away from
    // zero. MulDiv(5, 3, 2) gives 15 / 2 = 7 remainder 1; since 2 >= 2 the result is 8. MulDiv(-5,
    // 3, 2) gives -8.
    if (2 * std::llabs(r) >= std::llabs(qint64(c)))
        q += ((product < 0) != (c < 0)) ? -1 : 1;
    return int(q);
}

void GetWorkAreaIn96Dpi(int &width, int &height)
{
    const TScreenMetrics m = ScreenMetrics();
    const int ppi = m.pixelsPerInch > 0 ? m.pixelsPerInch : 96;
    // Modes 1 and 2 apply the zoom factor and round before dividing by ppi: a width of 1000 with
    // zoom 1.25 at 96 ppi gives 1250.
    if (FormPositionMode == 1 || FormPositionMode == 2) {
        width = int(qint64(std::llround(m.workArea.width() * ScreenZoomFactor * 96)) / ppi);
        height = int(qint64(std::llround(m.workArea.height() * ScreenZoomFactor * 96)) / ppi);
    } else {
        width = m.workArea.width() * 96 / ppi;
        height = m.workArea.height() * 96 / ppi;
    }
}

double GetScreenRatio()
{
    int w = 0, h = 0;
    GetWorkAreaIn96Dpi(w, h);
    // The smaller ratio is taken so the design fits both ways: 1280 x 720 against 800 x 600 gives
    // min(1.6, 1.2) = 1.2.
    return std::min(double(w) / DesignScreenWidth, double(h) / DesignScreenHeight);
}

int GetScreenRatio1()
{
    int w = 0, h = 0;
    GetWorkAreaIn96Dpi(w, h);
    // Returns the work-area side of the limiting dimension (720 in that example). On a tie it
    // returns the height.
    return double(w) / DesignScreenWidth < double(h) / DesignScreenHeight ? w : h;
}

int GetScreenRatio2()
{
    int w = 0, h = 0;
    GetWorkAreaIn96Dpi(w, h);
    // Returns the matching design side (600 in that example), so this and GetScreenRatio1 form a
    // numerator/denominator pair for MulDiv.
    return double(w) / DesignScreenWidth < double(h) / DesignScreenHeight ? DesignScreenWidth : DesignScreenHeight;
}

double GetMonitorScreenRatio(int monitor)
{
    int w = 0, h = 0;
    MonitorSize(monitor, w, h);
    // Unlike GetScreenRatio, the per-monitor variants ignore ScreenZoomFactor and
    // FormPositionMode.
    return std::min(double(w) / DesignScreenWidth, double(h) / DesignScreenHeight);
}

int GetMonitorScreenRatio1(int monitor)
{
    int w = 0, h = 0;
    MonitorSize(monitor, w, h);
    return double(w) / DesignScreenWidth < double(h) / DesignScreenHeight ? w : h;
}

int GetMonitorScreenRatio2(int monitor)
{
    int w = 0, h = 0;
    MonitorSize(monitor, w, h);
    return double(w) / DesignScreenWidth < double(h) / DesignScreenHeight ? DesignScreenWidth : DesignScreenHeight;
}
