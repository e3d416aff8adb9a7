// Draws the program's pictures (icon, dialog bands, page buttons) into resources/pictures.
// Run it after changing a drawing: build the target make_artwork, then
//   make_artwork <source folder>/resources/pictures
// The pictures are committed; the program never runs this.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

// The palette the drawings share: kDeep and kMid for strong fills, kPale and kSky for light
// backgrounds, kAmber for the card.
const QColor kDeep(24, 78, 112);
const QColor kMid(58, 135, 181);
const QColor kPale(193, 217, 229);
const QColor kSky(226, 239, 246);
const QColor kAmber(240, 166, 48);

// Set once in main before any Save; every picture is written into it.
QString outFolder;

// Each picture is painted with antialiasing onto a transparent premultiplied ARGB canvas, so
// anything the drawing leaves untouched stays see-through. A failed write is only reported on
// stderr, and the remaining pictures are still made.
void Save(const char* name, int w, int h, const std::function<void(QPainter&, int, int)>& draw) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p, w, h);
  // The painter is ended before saving, so all its painting is in the image.
  p.end();
  const QString path = QDir(outFolder).filePath(QString::fromLatin1(name));
  if (!img.save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// A door leaf in a frame, with a handle; `r` is the frame's rectangle.
void Door(QPainter& p, const QRectF& r, const QColor& frame, const QColor& leaf) {
  p.setPen(Qt::NoPen);
  p.setBrush(frame);
  // Corner radius is 8% of the frame's width on both axes.
  p.drawRoundedRect(r, r.width() * 0.08, r.width() * 0.08);
  // The leaf is inset 14% on each side and 10% from the top, but it reaches the frame's bottom. A
  // 24x38 frame gives a leaf about 17.3 wide and 34.2 high.
  const QRectF inner = r.adjusted(r.width() * 0.14, r.height() * 0.1, -r.width() * 0.14, 0);
  QPolygonF leafShape;
  // The right edge is shorter than the left, 6% lower at the top and 4% higher at the bottom, so
  // the leaf tapers toward the handle side.
  leafShape << inner.topLeft() << QPointF(inner.right(), inner.top() + inner.height() * 0.06)
            << QPointF(inner.right(), inner.bottom() - inner.height() * 0.04) << inner.bottomLeft();
  p.setBrush(leaf);
  p.drawPolygon(leafShape);
  p.setBrush(frame);
  // The handle takes the frame colour: a circle with a radius of 13% of the leaf's width, centred
  // 22% in from its right edge at half height.
  const double k = inner.width() * 0.13;
  p.drawEllipse(QPointF(inner.right() - inner.width() * 0.22, inner.center().y()), k, k);
}

// A card with a chip, as presented to a reader.
void Card(QPainter& p, const QRectF& r) {
  // The white outline is 8% of the card's height wide, and each corner radius is 16% of the
  // height.
  p.setPen(QPen(QColor(255, 255, 255), r.height() * 0.08));
  p.setBrush(kAmber);
  p.drawRoundedRect(r, r.height() * 0.16, r.height() * 0.16);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 240, 200));
  // The chip is 26% by 36% of the card, placed 14% from its left edge and 28% from its top.
  p.drawRoundedRect(QRectF(r.left() + r.width() * 0.14, r.top() + r.height() * 0.28,
                           r.width() * 0.26, r.height() * 0.36),
                    2, 2);
}

void Icon(QPainter& p, int w, int h) {
  // A 3% margin on every side. At 64 px the box runs from 1.92 to 62.08.
  const QRectF box(w * 0.03, h * 0.03, w * 0.94, h * 0.94);
  QLinearGradient g(box.topLeft(), box.bottomRight());
  g.setColorAt(0, kMid);
  g.setColorAt(1, kDeep);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(box, w * 0.18, h * 0.18);
  // All sizes are fractions of w and h, so the 64 and 32 pixel icons are one drawing at two
  // scales. The card is drawn after the door and overlaps its lower right.
  Door(p, QRectF(w * 0.2, h * 0.16, w * 0.42, h * 0.7), QColor(255, 255, 255),
       QColor(210, 230, 242));
  Card(p, QRectF(w * 0.5, h * 0.56, w * 0.4, h * 0.27));
}

// The band across the top of a dialog: deep blue into the pale page colour, with soft rings
// on the right and the door mark.
void TopBand(QPainter& p, int w, int h) {
  QLinearGradient g(0, 0, w, 0);
  g.setColorAt(0, kSky);
  g.setColorAt(0.55, kPale);
  g.setColorAt(1, kMid);
  p.fillRect(0, 0, w, h, g);
  p.setPen(QPen(QColor(255, 255, 255, 70), 2));
  p.setBrush(Qt::NoBrush);
  // Four rings with radii 30, 52, 74 and 96 px, centred 60 px from the right at mid height. Even
  // the smallest is taller than the 56 px band, so every ring is cut off at the top and bottom.
  for (int i = 0; i < 4; ++i) {
    const double rad = 30 + i * 22;
    p.drawEllipse(QPointF(w - 60, h * 0.5), rad, rad);
  }
  // Fixed pixel sizes, unlike the icon: a 24x38 door starting 74 px from the right edge, among the
  // rings.
  Door(p, QRectF(w - 74, 9, 24, 38), QColor(255, 255, 255, 230),
       QColor(kDeep.red(), kDeep.green(), kDeep.blue(), 180));
  p.fillRect(0, h - 2, w, 2, kMid);
}

void BottomBand(QPainter& p, int w, int h) {
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(246, 250, 252));
  g.setColorAt(1, kSky);
  p.fillRect(0, 0, w, h, g);
}

void Line(QPainter& p, int w, int h) {
  QLinearGradient g(0, 0, w, 0);
  g.setColorAt(0, kPale);
  g.setColorAt(0.5, kMid);
  g.setColorAt(1, kPale);
  // The top half takes the gradient and the bottom half is white. For an odd h the white half gets
  // the extra row: h 4 splits 2 and 2, h 5 splits 2 and 3.
  p.fillRect(0, 0, w, h / 2, g);
  p.fillRect(0, h / 2, w, h - h / 2, QColor(255, 255, 255));
}

void LoginBackground(QPainter& p, int w, int h) {
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, kSky);
  g.setColorAt(1, kPale);
  p.fillRect(0, 0, w, h, g);
  QLinearGradient band(0, 0, w, 0);
  band.setColorAt(0, kDeep);
  band.setColorAt(1, kMid);
  // The header band is 46 px high. The rings below are centred at y 23, its middle, with radii
  // from 14 to 78 in steps of 16.
  p.fillRect(0, 0, w, 46, band);
  p.setPen(QPen(QColor(255, 255, 255, 50), 2));
  for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(w - 40, 23), 14.0 + i * 16, 14.0 + i * 16);
  p.setPen(Qt::NoPen);
  // The icon is drawn at 36x36 into its own image and then placed at (12, 5). This way Icon's
  // fractions apply to 36 pixels rather than to the whole background.
  QImage icon(36, 36, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  {
    // The inner painter lives only inside this block, so it has ended before the image is drawn
    // onto the background.
    QPainter ip(&icon);
    ip.setRenderHint(QPainter::Antialiasing);
    Icon(ip, 36, 36);
  }
  p.drawImage(12, 5, icon);
}

void ShowTop(QPainter& p, int w, int h) {
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, kMid);
  g.setColorAt(1, kDeep);
  p.fillRect(0, 0, w, h, g);
}

void ShowMain(QPainter& p, int w, int h) {
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(250, 252, 254));
  g.setColorAt(1, kSky);
  p.fillRect(0, 0, w, h, g);
  p.setPen(QPen(QColor(kPale.red(), kPale.green(), kPale.blue(), 120), 2));
  p.setBrush(Qt::NoBrush);
  // The rings are centred on the bottom right corner, with radii from 60 to 220 in steps of 40, so
  // only quarter arcs fall inside.
  for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(w, h), 60.0 + i * 40, 60.0 + i * 40);
}

void Person(QPainter& p, int w, int h, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(w * 0.5, h * 0.32), w * 0.2, h * 0.2);
  QPainterPath body;
  body.moveTo(w * 0.12, h * 0.95);
  // A curved shoulder line, closed by a straight edge at 95% of the height.
  body.cubicTo(w * 0.12, h * 0.55, w * 0.88, h * 0.55, w * 0.88, h * 0.95);
  body.closeSubpath();
  p.drawPath(body);
}

void CloseMark(QPainter& p, int w, int h) {
  // A round-capped pen 14% of the width wide, which is 2.24 px for the 16 px picture.
  p.setPen(QPen(QColor(255, 255, 255), w * 0.14, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(w * 0.25, h * 0.25), QPointF(w * 0.75, h * 0.75));
  p.drawLine(QPointF(w * 0.75, h * 0.25), QPointF(w * 0.25, h * 0.75));
}

// Tool buttons of the tools page: a disc with a symbol.
void Disc(QPainter& p, int w, int h, const QColor& c) {
  // The highlight sits up and to the left, at 35% and 30% with a radius of 70% of w. It fades from
  // the colour lightened to 140% into the plain colour.
  QRadialGradient g(w * 0.35, h * 0.3, w * 0.7);
  g.setColorAt(0, c.lighter(140));
  g.setColorAt(1, c);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  // Inset by one pixel on every side, so the antialiased edge stays inside the canvas.
  p.drawEllipse(QRectF(1, 1, w - 2, h - 2));
}

void Sync(QPainter& p, int w, int h) {
  Disc(p, w, h, kMid);
  QPen pen(Qt::white, w * 0.09, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QRectF arc(w * 0.25, h * 0.25, w * 0.5, h * 0.5);
  // Angles are in sixteenths of a degree. The two 150-degree arcs start at 30 and 210 degrees,
  // which leaves two 30-degree gaps.
  p.drawArc(arc, 30 * 16, 150 * 16);
  p.drawArc(arc, 210 * 16, 150 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  QPolygonF head1, head2;
  head1 << QPointF(w * 0.22, h * 0.38) << QPointF(w * 0.34, h * 0.52)
        << QPointF(w * 0.12, h * 0.52);
  // head2 is head1 turned half round the centre: each point (x, y) becomes (1-x, 1-y).
  head2 << QPointF(w * 0.78, h * 0.62) << QPointF(w * 0.66, h * 0.48)
        << QPointF(w * 0.88, h * 0.48);
  p.drawPolygon(head1);
  p.drawPolygon(head2);
}

void Search(QPainter& p, int w, int h) {
  Disc(p, w, h, QColor(64, 150, 120));
  p.setPen(QPen(Qt::white, w * 0.09, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(w * 0.44, h * 0.43), w * 0.17, h * 0.17);
  // The handle starts about 0.19 of the size away from the lens centre, just outside the lens
  // radius of 0.17.
  p.drawLine(QPointF(w * 0.57, h * 0.57), QPointF(w * 0.74, h * 0.74));
}

void Report(QPainter& p, int w, int h) {
  Disc(p, w, h, QColor(196, 120, 40));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(w * 0.3, h * 0.22, w * 0.4, h * 0.56), 2, 2);
  p.setBrush(QColor(196, 120, 40));
  // Four bars in the disc colour on the white sheet, at 32%, 42%, 52% and 62% of the height.
  for (int i = 0; i < 4; ++i)
    p.drawRect(QRectF(w * 0.36, h * (0.32 + i * 0.1), w * 0.28, h * 0.04));
}

void Gear(QPainter& p, int w, int h) {
  Disc(p, w, h, QColor(90, 105, 130));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // save and restore keep the translation and rotations from reaching any later drawing.
  p.save();
  p.translate(w * 0.5, h * 0.5);
  // Each tooth is drawn at the top of the turned coordinates, and the coordinates then rotate by
  // 45 degrees. Eight turns make a full 360.
  for (int i = 0; i < 8; ++i) {
    p.drawRect(QRectF(-w * 0.05, -h * 0.31, w * 0.1, h * 0.12));
    p.rotate(45);
  }
  // The teeth reach in to 19% of the height, inside the hub's 22% radius, so they join it. The
  // smaller disc-coloured circle then cuts the centre hole.
  p.drawEllipse(QPointF(0, 0), w * 0.22, h * 0.22);
  p.setBrush(QColor(90, 105, 130));
  p.drawEllipse(QPointF(0, 0), w * 0.09, h * 0.09);
  p.restore();
}

void Key(QPainter& p, int w, int h) {
  Disc(p, w, h, QColor(170, 80, 80));
  p.setPen(QPen(Qt::white, w * 0.08, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(w * 0.36, h * 0.42), w * 0.12, h * 0.12);
  // The shank leaves the ring toward the lower right, and the short stroke across it forms the
  // bit.
  p.drawLine(QPointF(w * 0.45, h * 0.51), QPointF(w * 0.72, h * 0.78));
  p.drawLine(QPointF(w * 0.62, h * 0.68), QPointF(w * 0.7, h * 0.6));
}

// A database drum with an arrow into it.
void Backup(QPainter& p, int w, int h) {
  Disc(p, w, h, QColor(60, 140, 100));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const QRectF drum(w * 0.26, h * 0.4, w * 0.48, h * 0.36);
  // The body is shortened by 5% of h at each end, with ellipses 10% of h tall drawn at both ends.
  // The top ellipse is in the disc colour.
  p.drawRect(QRectF(drum.left(), drum.top() + h * 0.05, drum.width(), drum.height() - h * 0.1));
  p.drawEllipse(QRectF(drum.left(), drum.bottom() - h * 0.1, drum.width(), h * 0.1));
  p.setBrush(QColor(60, 140, 100));
  p.drawEllipse(QRectF(drum.left(), drum.top(), drum.width(), h * 0.1));
  p.setPen(QPen(Qt::white, w * 0.08, Qt::SolidLine, Qt::RoundCap));
  // The shaft runs from 16% to 36% of the height, and the two barbs meet at 37%, just above the
  // drum's top at 40%.
  p.drawLine(QPointF(w * 0.5, h * 0.16), QPointF(w * 0.5, h * 0.36));
  p.drawLine(QPointF(w * 0.41, h * 0.28), QPointF(w * 0.5, h * 0.37));
  p.drawLine(QPointF(w * 0.59, h * 0.28), QPointF(w * 0.5, h * 0.37));
}

void About(QPainter& p, int w, int h) {
  Disc(p, w, h, kDeep);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(w * 0.5, h * 0.3), w * 0.065, h * 0.065);
  p.drawRoundedRect(QRectF(w * 0.44, h * 0.42, w * 0.12, h * 0.34), 2, 2);
}

// A card, and a check mark on it: a removal that was checked.
void Revocations(QPainter& p, int w, int h) {
  const QColor c(110, 90, 160);
  Disc(p, w, h, c);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(w * 0.2, h * 0.3, w * 0.6, h * 0.4), 2, 2);
  // The tick is drawn in the disc colour with round joins, over the white card.
  p.setPen(QPen(c, w * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPolygonF tick;
  tick << QPointF(w * 0.36, h * 0.5) << QPointF(w * 0.46, h * 0.6) << QPointF(w * 0.64, h * 0.41);
  p.drawPolyline(tick);
}

// A sheet of rows, and an arrow into it (import) or out of it (export).
void UserSheet(QPainter& p, int w, int h, bool inward) {
  const QColor c(46, 125, 90);
  Disc(p, w, h, c);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(w * 0.22, h * 0.2, w * 0.4, h * 0.6), 2, 2);
  p.setPen(QPen(c, w * 0.05, Qt::SolidLine, Qt::RoundCap));
  for (double y : {0.35, 0.5, 0.65}) p.drawLine(QPointF(w * 0.3, h * y), QPointF(w * 0.54, h * y));
  p.setPen(QPen(Qt::white, w * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // When inward, the tail is at 86% and the head at 62%, the sheet's right edge. Outward swaps the
  // two. back places the barbs 8% behind the head on the tail's side, for example at 70% when
  // inward.
  const double tail = inward ? 0.86 : 0.62, head = inward ? 0.62 : 0.86;
  const double back = inward ? 0.08 : -0.08;
  p.drawLine(QPointF(w * tail, h * 0.5), QPointF(w * head, h * 0.5));
  QPolygonF tip;
  tip << QPointF(w * (head + back), h * 0.4) << QPointF(w * head, h * 0.5)
      << QPointF(w * (head + back), h * 0.6);
  p.drawPolyline(tip);
}

}  // namespace

int main(int argc, char* argv[]) {
  // QGuiApplication needs a platform plugin; the offscreen platform lets it start with no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Without a folder argument, the program exits with status 2 before drawing anything.
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_artwork <folder>\n");
    return 2;
  }
  outFolder = QString::fromLocal8Bit(argv[1]);
  // The folder is created if it is missing. The result is not checked, so a failure shows up only
  // as each Save's message.
  QDir().mkpath(outFolder);
  // Each line names the file, its size in pixels and its drawing; Icon is used at both 64 and 32
  // pixels.
  Save("appIcon.png", 64, 64, Icon);
  Save("appIcon32.png", 32, 32, Icon);
  Save("band_top.png", 514, 56, TopBand);
  Save("band_bottom.png", 514, 67, BottomBand);
  Save("band_line.png", 514, 4, Line);
  Save("login_background.png", 310, 168, LoginBackground);
  Save("show_top.png", 295, 28, ShowTop);
  Save("show_main.png", 295, 370, ShowMain);
  // The lambdas adapt drawings that take an extra argument to the three-argument form Save calls.
  Save("show_user.png", 20, 20, [](QPainter& p, int w, int h) { Person(p, w, h, Qt::white); });
  Save("close.png", 16, 16, CloseMark);
  Save("tool_sync.png", 32, 32, Sync);
  Save("tool_search.png", 32, 32, Search);
  Save("tool_report.png", 32, 32, Report);
  Save("tool_config.png", 32, 32, Gear);
  Save("tool_password.png", 32, 32, Key);
  Save("tool_about.png", 32, 32, About);
  Save("tool_backup.png", 32, 32, Backup);
  Save("tool_revocations.png", 32, 32, Revocations);
  Save("tool_import.png", 32, 32, [](QPainter& p, int w, int h) { UserSheet(p, w, h, true); });
  Save("tool_export.png", 32, 32, [](QPainter& p, int w, int h) { UserSheet(p, w, h, false); });
  // Returns 0 even when some pictures could not be written.
  return 0;
}
