// Test helper: paints an SVG file with Qt's SVG renderer onto a white
// picture of the given size and prints the colour of each asked pixel as
// "rrggbb", one a line.
//   svg_paint <file.svg> <width> <height> [x y]...
// Exit code 2 when the renderer refuses the file, 1 for bad arguments.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 4 || argc % 2 != 0)
        return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid())
        return 2;
    QImage picture(std::atoi(argv[2]), std::atoi(argv[3]), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
    for (int i = 4; i + 1 < argc; i += 2) {
        const QColor c = picture.pixelColor(std::atoi(argv[i]), std::atoi(argv[i + 1]));
        std::printf("%02x%02x%02x\n", c.red(), c.green(), c.blue());
    }
    return 0;
}
