#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>

// Native surface into which the engine draws the scene: index 0 is the preview display, index 1
// the program display of director mode. Keeps the canvas (1080 high, output aspect) fitted into
// the widget, tells the engine about size changes and forwards mouse editing of the preview.
class LMRDisplay : public QWidget
{
    Q_OBJECT

public:
    using ResolutionProvider = std::function<QSize()>;

    explicit LMRDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~LMRDisplay() override;

    // Where the output resolution comes from at first visibility (the application registers it);
    // without one, 1280 x 720.
    static void setResolutionProvider(ResolutionProvider provider);

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    bool isCreated() const { return m_created; }

    QSize canvasSize() const { return QSize(m_canvasWidth, m_canvasHeight); }
    QSize outputSize() const { return QSize(m_outputWidth, m_outputHeight); }
    QSize fittedSize() const { return QSize(m_fittedWidth, m_fittedHeight); }
    QPoint fittedOffset() const { return QPoint(m_left, m_top); }
    float scale() const { return m_scale; }

    // New output resolution (when created): canvas, fit, engine sizes. Returns the stored
    // output size, also written to *size when given.
    QSize setResolution(QSize *size, int width, int height);

    // Canvas of an output resolution: 1080 high, width 1080 * w / h (single precision, truncated).
    static QSize canvasFor(int outputWidth, int outputHeight);

    QPaintEngine *paintEngine() const override { return nullptr; }

signals:
    void DisplayCreated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private slots:
    void didChangedVisible(bool visible);
    void didChangedScreen();

private:
    void applyOutput(int width, int height);
    void fit(int widgetWidth, int widgetHeight);
    void resizeEngine();
    bool forwardsMouse() const;
    void releaseEngine();

    int m_index = 0;
    bool m_created = false;
    int m_canvasWidth = -1;
    int m_canvasHeight = -1;
    int m_outputWidth = -1;
    int m_outputHeight = -1;
    int m_fittedWidth = -1;
    int m_fittedHeight = -1;
    int m_left = 0;
    int m_top = 0;
    float m_scale = 0.0f;
};
