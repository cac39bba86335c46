#pragma once
// Screen scaling: the work area in 96-dpi units, the scale ratio against the
// 800 x 600 design screen, and the globals of scaling and form positioning.
// The screen's metrics come from one provider that tests replace.

#include <QList>
#include <QRect>

class TqzForm;

struct TScreenMetrics
{
    QRect workArea;           // of the primary screen
    int pixelsPerInch = 96;
    int screenWidth = 0;
    int screenHeight = 0;
    QList<QRect> monitorWorkAreas;
};

// The metrics: the injected ones when set, else the primary screen's (Qt's
// device-independent pixels with its logical dots per inch).
TScreenMetrics ScreenMetrics();
// Injects metrics (tests, hosts without a screen); nullptr restores the screen's.
void SetScreenMetrics(const TScreenMetrics *metrics);

extern int DesignScreenWidth;
extern int DesignScreenHeight;
extern double ScreenZoomFactor;
extern quint8 FormPositionMode;
extern bool SkipMainFormBoundsRestore;
extern int SavedMainFormLeft, SavedMainFormTop, SavedMainFormWidth, SavedMainFormHeight;
extern TqzForm *PositionMainForm;
extern TqzForm *PositionSubstituteOwner;
extern int MainFormWidthLimit;
extern int MainFormLeftLimit;

void GetWorkAreaIn96Dpi(int &width, int &height);
double GetScreenRatio();
int GetScreenRatio1();
int GetScreenRatio2();
double GetMonitorScreenRatio(int monitor);
int GetMonitorScreenRatio1(int monitor);
int GetMonitorScreenRatio2(int monitor);

// Rounding of the scale arithmetic: to nearest, halves to even.
int RoundHalfEven(double value);
// a * b / c on a 64-bit product, rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);
