/*
 * Draws two blocking windows straight on Xlib and Xft. Each entry point makes its own CX11Session,
 * asks it for fonts and colours, and gives up with false if one is missing, before a window
 * exists. It then works out the layout, creates the window and runs an event loop that repaints on
 * Expose until its ending condition is met. Measuring and drawing both go through forEachRun, so
 * they split text between the faces in the same way. The session owns the fonts and colours it
 * hands out, and they end with it when the function returns.
 */
#include "X11Dialogs.h"

#include "EmbeddedFont.h"
#include "TextRuns.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <poll.h>
#include <vector>

namespace QovPhotoshopPlugin {

namespace {

const char* const kWindowCaption = "Qov Tintora 7";

struct SRgb
{
    // Channels run from 0 to 255; colour() widens them to 16 bits and createDialog() packs them
    // into a pixel value.
    unsigned short r, g, b;
};
constexpr SRgb kBackground{35, 35, 35};
constexpr SRgb kText{153, 153, 153};
constexpr SRgb kMarkOrange{210, 80, 21};
constexpr SRgb kBlack{0, 0, 0};
constexpr SRgb kBoxBackground{240, 240, 240};
constexpr SRgb kBoxText{0, 0, 0};
constexpr SRgb kErrorRed{196, 43, 28};
constexpr SRgb kWhite{255, 255, 255};
constexpr SRgb kButtonBorder{173, 173, 173};
constexpr SRgb kButtonFace{225, 225, 225};

// CJK text is beyond the embedded Latin typeface.
bool needsWideFont(const std::string& text)
{
    // A lead byte of 0xe3 or more begins U+3000 and above, and continuation bytes stay below 0xc0.
    // An ellipsis, U+2026 with lead byte 0xe2, therefore does not call for a wide face.
    return std::any_of(text.begin(), text.end(), [](char c) { return uint8_t(c) >= 0xe3; });
}

// Kana (U+3040 to U+30FF, "\xe3\x81\x80" to "\xe3\x83\xbf" in UTF-8) mark Japanese.
bool isJapanese(const std::string& text)
{
    // Byte pairs are enough, as 0xe3 can only be a lead byte in UTF-8. The ideographic full stop
    // U+3002 is e3 80 82, outside the range, so Chinese punctuation does not count as Japanese.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (uint8_t(text[i]) == 0xe3 && uint8_t(text[i + 1]) >= 0x81 && uint8_t(text[i + 1]) <= 0x83)
            return true;
    return false;
}

// The embedded Latin typeface, and for CJK text a system face for the
// characters it lacks: a CJK face may hold no Latin letters, and Xft draws a
// missing character as a box, so each character takes the first face that
// has it.
struct STextFont
{
    // Both are borrowed from the session. latin must be set before ascent() or height() is called;
    // wide may stay null.
    XftFont* latin = nullptr;
    XftFont* wide = nullptr;

    // Taking the larger value of the two faces gives mixed text one baseline and enough room for
    // either.
    int ascent() const { return std::max(latin->ascent, wide != nullptr ? wide->ascent : 0); }
    int height() const { return std::max(latin->height, wide != nullptr ? wide->height : 0); }
};

// Calls `run(face, piece)` for each piece of `text` drawn in one face, in order.
template <typename TRun>
void forEachRun(Display* display, const STextFont& font, const std::string& text, TRun run)
{
    // A null face has no characters, so without a wide face the whole text falls to the Latin one
    // as a single run.
    const auto has = [display](XftFont* face) {
        return [display, face](char32_t character) {
            return face != nullptr && XftCharExists(display, face, FcChar32(character));
        };
    };
    for (const STextRun& piece : splitTextRuns(text, has(font.latin), has(font.wide)))
        run(piece.wide ? font.wide : font.latin, piece.text);
}

// One open display with the fonts and colours of a window.
class CX11Session
{
public:
    CX11Session()
        : m_display(XOpenDisplay(nullptr))
    {
        if (m_display == nullptr)
            return;
        m_screen = DefaultScreen(m_display);
        m_visual = DefaultVisual(m_display, m_screen);
        m_colormap = DefaultColormap(m_display, m_screen);
        const double millimetres = DisplayHeightMM(m_display, m_screen);
        // A server may report a height of 0 mm, and then 96 dpi is assumed. 1080 pixels over 286
        // mm give about 95.9 dpi.
        m_dpi = millimetres > 0 ? DisplayHeight(m_display, m_screen) * 25.4 / millimetres : 96.0;
    }
    ~CX11Session()
    {
        if (m_display == nullptr)
            return;
        // The order matters: colours and fonts need the open display, and fonts made from m_face
        // must be closed before that face is released. The display goes last.
        for (XftColor& colour : m_colours)
            XftColorFree(m_display, m_visual, m_colormap, &colour);
        for (XftFont* font : m_fonts)
            XftFontClose(m_display, font);
        if (m_face != nullptr)
            FT_Done_Face(m_face);
        if (m_freetype != nullptr)
            FT_Done_FreeType(m_freetype);
        XCloseDisplay(m_display);
    }
    CX11Session(const CX11Session&) = delete;
    CX11Session& operator=(const CX11Session&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    Display* display() const { return m_display; }
    int screen() const { return m_screen; }
    Visual* visual() const { return m_visual; }
    Colormap colormap() const { return m_colormap; }
    // Points at the screen's resolution, in pixels.
    int pixels(double points) const { return int(std::lround(points * m_dpi / 72.0)); }

    // The embedded typeface, with a system one for the characters of CJK
    // text that it lacks; no Latin face when none can be opened.
    STextFont font(double points, const std::string& sample)
    {
        const int size = pixels(points);
        STextFont font;
        if (openEmbeddedFace()) {
            // Opened as it is, without matching: the pattern names the face.
            FcPattern* pattern = FcPatternCreate();
            // The pattern refers to m_face and does not copy it, so the face has to outlive the
            // fonts opened from it.
            FcPatternAddFTFace(pattern, FC_FT_FACE, m_face);
            FcPatternAddDouble(pattern, FC_PIXEL_SIZE, double(size));
            FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
            // On success the font takes over the pattern; on failure it is still ours to destroy.
            font.latin = XftFontOpenPattern(m_display, pattern);
            if (font.latin == nullptr)
                FcPatternDestroy(pattern);
        }
        const std::string pixelSize = ":pixelsize=" + std::to_string(size);
        // Reached when the embedded data gave no font. fontconfig may answer with another
        // installed face if this family is absent.
        if (font.latin == nullptr)
            font.latin = XftFontOpenName(m_display, m_screen, ("Open Sans:light" + pixelSize).c_str());
        // The sample decides whether a wide face is looked for and which characters it should
        // hold, so it must contain the text that will later be drawn with this font.
        if (needsWideFont(sample))
            font.wide = openWideFont(sample, size);
        for (XftFont* opened : {font.latin, font.wide})
            if (opened != nullptr)
                m_fonts.push_back(opened);
        // Callers test latin alone, so wide is not handed out without it. A wide font already
        // opened stays in m_fonts and is closed with the session.
        if (font.latin == nullptr)
            font.wide = nullptr;
        return font;
    }

    // A system face that holds the CJK characters of `sample`, chosen by
    // them first and then by the language (fonts may claim a language they
    // cover only in part, or not claim one they cover).
    XftFont* openWideFont(const std::string& sample, int size) const
    {
        FcCharSet* needed = FcCharSetCreate();
        const auto* bytes = reinterpret_cast<const FcChar8*>(sample.data());
        // FcUtf8ToUcs4 returns the bytes used, or a value below 1 for a malformed sequence;
        // stepping at least one byte gets past it and ends the loop.
        for (int at = 0, length = 0; at < int(sample.size()); at += std::max(length, 1)) {
            FcChar32 character = 0;
            length = FcUtf8ToUcs4(bytes + at, &character, int(sample.size()) - at);
            if (length > 0 && character >= 0x2e80)
                FcCharSetAddChar(needed, character);
        }
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddCharSet(pattern, FC_CHARSET, needed);
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(isJapanese(sample) ? "ja" : "zh-cn"));
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, double(size));
        FcResult result = FcResultNoMatch;
        // The match is a new pattern, so the query and its character set can be freed whether or
        // not a match was found.
        FcPattern* match = XftFontMatch(m_display, m_screen, pattern, &result);
        FcPatternDestroy(pattern);
        FcCharSetDestroy(needed);
        if (match == nullptr)
            return nullptr;
        // As with the embedded face, an opened font owns its pattern, and a failed open leaves it
        // to be destroyed here.
        XftFont* font = XftFontOpenPattern(m_display, match);
        if (font == nullptr)
            FcPatternDestroy(match);
        return font;
    }

    XftColor* colour(const SRgb& rgb)
    {
        // Multiplying by 257 spreads 8 bits over 16 exactly: 255 becomes 65535 and 35 becomes 8995
        // (0x2323).
        XRenderColor render{static_cast<unsigned short>(rgb.r * 257), static_cast<unsigned short>(rgb.g * 257),
                            static_cast<unsigned short>(rgb.b * 257), 0xffff};
        // The slot is added first so that Xft can fill it in place, and removed again on failure;
        // the destructor must free just the colours that were allocated.
        m_colours.emplace_back();
        if (!XftColorAllocValue(m_display, m_visual, m_colormap, &render, &m_colours.back())) {
            m_colours.pop_back();
            return nullptr;
        }
        return &m_colours.back();
    }

    int textWidth(const STextFont& font, const std::string& text) const
    {
        int width = 0;
        forEachRun(m_display, font, text, [&](XftFont* face, const std::string& piece) {
            XGlyphInfo extents = {};
            XftTextExtentsUtf8(m_display, face, reinterpret_cast<const FcChar8*>(piece.data()), int(piece.size()),
                               &extents);
            // xOff is the advance to the next piece, not the width of the ink, so the sum matches
            // the way drawText() moves along the line.
            width += extents.xOff;
        });
        return width;
    }

    void drawText(XftDraw* draw, XftColor* colour, const STextFont& font, int x, int top, const std::string& text) const
    {
        // `top` is the upper edge of the line, while Xft places text by its baseline. One baseline
        // for both faces keeps mixed text level.
        const int baseline = top + font.ascent();
        forEachRun(m_display, font, text, [&](XftFont* face, const std::string& piece) {
            XftDrawStringUtf8(draw, colour, face, x, baseline, reinterpret_cast<const FcChar8*>(piece.data()),
                              int(piece.size()));
            // `x` is this call's own copy and serves as the pen position. Passing the piece's face
            // as latin with no wide face measures it in the very face it was drawn in.
            x += textWidth(STextFont{face, nullptr}, piece);
        });
    }

    Atom atom(const char* name) const { return XInternAtom(m_display, name, False); }

    // A fixed-size dialog window, centred, owned by the active window.
    Window createDialog(int width, int height, const SRgb& background)
    {
        const int x = (DisplayWidth(m_display, m_screen) - width) / 2;
        const int y = (DisplayHeight(m_display, m_screen) - height) / 2;
        // Packs the channels as 0xRRGGBB, so 35, 35, 35 becomes 0x232323. The server fills exposed
        // areas with it before paint() runs.
        const unsigned long pixel = (unsigned long)(background.r) << 16 | (unsigned long)(background.g) << 8
                                    | background.b;
        Window window = XCreateSimpleWindow(m_display, RootWindow(m_display, m_screen), x, y, unsigned(width),
                                            unsigned(height), 0, 0, pixel);
        XStoreName(m_display, window, kWindowCaption);
        // XStoreName sets the older title property; _NET_WM_NAME carries the same title marked as
        // UTF-8, which current window managers prefer.
        XChangeProperty(m_display, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(kWindowCaption),
                        int(std::string(kWindowCaption).size()));
        Atom type = atom("_NET_WM_WINDOW_TYPE_DIALOG");
        XChangeProperty(m_display, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&type), 1);
        // Format 32 data is passed to Xlib as an array of longs, which is what Atom is, so the
        // array can be handed over directly. These hints are set before mapping because the window
        // manager reads them when the window appears.
        Atom states[] = {atom("_NET_WM_STATE_MODAL"), atom("_NET_WM_STATE_ABOVE")};
        XChangeProperty(m_display, window, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states), 2);
        // With this protocol set, the close button arrives as a ClientMessage. Without it the
        // window manager may cut the connection, and Xlib's default reaction to that ends the
        // whole process, here the host.
        Atom deleteWindow = atom("WM_DELETE_WINDOW");
        XSetWMProtocols(m_display, window, &deleteWindow, 1);
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PPosition | PMinSize | PMaxSize | USPosition;
        hints->x = x;
        hints->y = y;
        // Equal minimum and maximum sizes are what tell the window manager that the window cannot
        // be resized.
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(m_display, window, hints);
        XFree(hints);
        if (const Window owner = activeWindow())
            XSetTransientForHint(m_display, window, owner);
        // Events are selected before mapping, or the first Expose could be missed and the window
        // would stay unpainted.
        XSelectInput(m_display, window, ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask);
        XMapRaised(m_display, window);
        XFlush(m_display);
        return window;
    }

private:
    bool openEmbeddedFace()
    {
        // One face serves fonts of several sizes, so it is made once per session. FreeType reads
        // the font from the given memory without copying it, so those bytes must stay valid until
        // the face is released.
        if (m_face != nullptr)
            return true;
        if (m_freetype == nullptr && FT_Init_FreeType(&m_freetype) != 0)
            return false;
        return FT_New_Memory_Face(m_freetype, embeddedFontData(), FT_Long(embeddedFontSize()), 0, &m_face) == 0;
    }

    Window activeWindow() const
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window active = 0;
        // Asks the root window for one 32-bit item. The result stays 0 when the window manager
        // does not publish the property, and createDialog() then sets no owner.
        if (XGetWindowProperty(m_display, RootWindow(m_display, m_screen), atom("_NET_ACTIVE_WINDOW"), 0, 1, False,
                               XA_WINDOW, &type, &format, &count, &after, &data)
                == Success
            && data != nullptr) {
            // Xlib returns format 32 items as longs, the size of Window, so the cast reads a whole
            // item.
            if (count == 1 && format == 32)
                active = *reinterpret_cast<Window*>(data);
            XFree(data);
        }
        return active;
    }

    Display* m_display = nullptr;
    int m_screen = 0;
    Visual* m_visual = nullptr;
    Colormap m_colormap = 0;
    double m_dpi = 96.0;
    FT_Library m_freetype = nullptr;
    FT_Face m_face = nullptr;
    std::vector<XftFont*> m_fonts;
    std::deque<XftColor> m_colours; // handed out by pointer: never moved
};

// The product's mark: "VQ" in orange on black, an orange bar on the left.
void drawMark(CX11Session& x11, XftDraw* draw, const STextFont& font, int x, int y)
{
    constexpr int kWidth = 31, kHeight = 30;
    XftColor* black = x11.colour(kBlack);
    XftColor* orange = x11.colour(kMarkOrange);
    if (black == nullptr || orange == nullptr)
        return;
    XftDrawRect(draw, black, x, y, kWidth, kHeight);
    XftDrawRect(draw, orange, x, y, 3, kHeight);
    const int textWidth = x11.textWidth(font, "VQ");
    // Centres the letters in the 28 pixels right of the bar: text 20 wide starts at x + 3 + 4.
    x11.drawText(draw, orange, font, x + 3 + (kWidth - 3 - textWidth) / 2, y + (kHeight - font.height()) / 2, "VQ");
}

// Waits for X events or the descriptor; true when the descriptor is ready.
bool waitForEvents(Display* display, int doneFd)
{
    XFlush(display);
    // Events Xlib has already read into its own queue no longer show on the socket, so poll could
    // sleep while they wait. False means the caller should look at the queue.
    if (XPending(display) > 0)
        return false;
    pollfd watch[2] = {{ConnectionNumber(display), POLLIN, 0}, {doneFd, POLLIN, 0}};
    // A negative descriptor leaves the second entry out, and the wait is for X events alone.
    const nfds_t count = doneFd >= 0 ? 2 : 1;
    // A signal makes poll return -1, and the wait then starts again, with no time limit.
    while (::poll(watch, count, -1) < 0) {
    }
    return count == 2 && (watch[1].revents & POLLIN) != 0;
}

} // namespace

bool runX11WaitWindow(const std::string& firstLine, const std::string& secondLine, int doneFd)
{
    CX11Session x11;
    if (!x11.isOpen())
        return false;
    // Both lines go into the sample, so that the wide face is picked for the characters of either.
    const STextFont font = x11.font(13, firstLine + secondLine);
    const STextFont markFont = x11.font(9, "VQ");
    XftColor* background = x11.colour(kBackground);
    XftColor* text = x11.colour(kText);
    if (font.latin == nullptr || markFont.latin == nullptr || background == nullptr || text == nullptr)
        return false;
    constexpr int kMarkWidth = 31, kMarkHeight = 30;
    // The text and mark take 95% of the width; the rest is split as 2% left of the mark and 3% in
    // the column offset. A second line of 269 pixels gives 300 / 0.95, so 315; the text starts at
    // 31 + 9 = 40 and ends 6 pixels before the edge.
    const int width = int((kMarkWidth + x11.textWidth(font, secondLine)) / 0.95);
    const int height = x11.pixels(55);
    const Window window = x11.createDialog(width, height, kBackground);
    XftDraw* draw = XftDrawCreate(x11.display(), window, x11.visual(), x11.colormap());
    const GC outline = XCreateGC(x11.display(), window, 0, nullptr);
    XSetForeground(x11.display(), outline, BlackPixel(x11.display(), x11.screen()));

    const auto paint = [&] {
        XftDrawRect(draw, background, 0, 0, unsigned(width), unsigned(height));
        // XDrawRectangle covers one pixel more than the size it is given, so the 1 is taken off to
        // keep the right and bottom edges inside the window.
        XDrawRectangle(x11.display(), window, outline, 0, 0, unsigned(width - 1), unsigned(height - 1));
        drawMark(x11, draw, markFont, int(0.02 * width), (height - kMarkHeight) / 2);
        const int column = kMarkWidth + int(0.03 * width);
        x11.drawText(draw, text, font, column, int(0.23 * height), firstLine);
        x11.drawText(draw, text, font, column, int(0.6 * height), secondLine);
    };
    // The inner loop empties the queue before the next wait. XNextEvent blocks on an empty queue,
    // which would hide the descriptor, hence the XPending test.
    while (!waitForEvents(x11.display(), doneFd)) {
        while (XPending(x11.display()) > 0) {
            XEvent event;
            XNextEvent(x11.display(), &event);
            // Keys and close requests are swallowed: the window goes only
            // when the main program has ended.
            if (event.type == Expose && event.xexpose.count == 0)
                paint();
        }
    }
    // The drawing objects go before the window they draw on, and all of them before the session
    // closes the display on return.
    XftDrawDestroy(draw);
    XFreeGC(x11.display(), outline);
    XDestroyWindow(x11.display(), window);
    XFlush(x11.display());
    return true;
}

bool runX11MessageBox(const std::string& caption, const std::string& message, bool errorIcon)
{
    CX11Session x11;
    if (!x11.isOpen())
        return false;
    std::vector<std::string> lines;
    // An empty message still gives one empty line, and a trailing "\n" adds one at the end.
    for (size_t start = 0;;) {
        const size_t end = message.find('\n', start);
        lines.push_back(message.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const STextFont font = x11.font(9, message);
    XftColor* background = x11.colour(kBoxBackground);
    XftColor* text = x11.colour(kBoxText);
    XftColor* red = x11.colour(kErrorRed);
    XftColor* white = x11.colour(kWhite);
    XftColor* buttonBorder = x11.colour(kButtonBorder);
    XftColor* buttonFace = x11.colour(kButtonFace);
    if (font.latin == nullptr || !background || !text || !red || !white || !buttonBorder || !buttonFace)
        return false;
    // Sizes are in points to follow the screen's resolution: at 96 dpi the margin is 12 pixels,
    // the icon 32 and the button 75 by 23.
    const int margin = x11.pixels(9);
    const int icon = errorIcon ? x11.pixels(24) : 0;
    int textWidth = 0;
    for (const std::string& line : lines)
        textWidth = std::max(textWidth, x11.textWidth(font, line));
    const int lineHeight = font.height();
    const int buttonWidth = x11.pixels(56), buttonHeight = x11.pixels(17);
    const int textLeft = margin + (icon > 0 ? icon + margin : 0);
    // The second term keeps the button inside when the text is short. With those sizes, an icon
    // and 200 pixels of text, textLeft is 56 and the width 56 + 200 + 24 = 280.
    const int width = std::max(textLeft + textWidth + 2 * margin, buttonWidth + 2 * margin);
    const int textHeight = std::max(int(lines.size()) * lineHeight, icon);
    const int height = 2 * margin + textHeight + margin + buttonHeight + margin;
    // The caption is the window's title.
    const Window window = x11.createDialog(width, height, kBoxBackground);
    // createDialog() has set the product's name as the title, so both title properties are
    // replaced.
    XStoreName(x11.display(), window, caption.c_str());
    XChangeProperty(x11.display(), window, x11.atom("_NET_WM_NAME"), x11.atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(caption.data()), int(caption.size()));
    XftDraw* draw = XftDrawCreate(x11.display(), window, x11.visual(), x11.colormap());
    const GC shapes = XCreateGC(x11.display(), window, 0, nullptr);
    // The button sits in the bottom right corner; the click test below uses the same rectangle
    // that paint() draws.
    const int buttonX = width - margin - buttonWidth, buttonY = height - margin - buttonHeight;

    const auto paint = [&] {
        XftDrawRect(draw, background, 0, 0, unsigned(width), unsigned(height));
        if (icon > 0) {
            XSetForeground(x11.display(), shapes, red->pixel);
            // Arc angles are in 64ths of a degree, so 360 * 64 is the full disc.
            XFillArc(x11.display(), window, shapes, margin, margin, unsigned(icon), unsigned(icon), 0, 360 * 64);
            XSetForeground(x11.display(), shapes, white->pixel);
            XSetLineAttributes(x11.display(), shapes, unsigned(std::max(2, icon / 10)), LineSolid, CapRound, JoinRound);
            // The cross keeps 30% away from the disc's box: for a 32 pixel icon the inset is 9,
            // and the strokes run from 21 to 35 with a margin of 12.
            const int inset = icon * 3 / 10;
            XDrawLine(x11.display(), window, shapes, margin + inset, margin + inset, margin + icon - inset,
                      margin + icon - inset);
            XDrawLine(x11.display(), window, shapes, margin + icon - inset, margin + inset, margin + inset,
                      margin + icon - inset);
        }
        for (size_t i = 0; i < lines.size(); ++i)
            x11.drawText(draw, text, font, textLeft, margin + int(i) * lineHeight, lines[i]);
        // The face is drawn one pixel smaller on each side, which leaves the first rectangle
        // visible as a thin border.
        XftDrawRect(draw, buttonBorder, buttonX, buttonY, unsigned(buttonWidth), unsigned(buttonHeight));
        XftDrawRect(draw, buttonFace, buttonX + 1, buttonY + 1, unsigned(buttonWidth - 2), unsigned(buttonHeight - 2));
        x11.drawText(draw, text, font, buttonX + (buttonWidth - x11.textWidth(font, "OK")) / 2,
                     buttonY + (buttonHeight - lineHeight) / 2, "OK");
    };
    const Atom deleteWindow = x11.atom("WM_DELETE_WINDOW");
    bool open = true;
    while (open) {
        // With no descriptor the result is false each time, so it is not looked at; the call just
        // sleeps until events arrive.
        waitForEvents(x11.display(), -1);
        while (open && XPending(x11.display()) > 0) {
            XEvent event;
            XNextEvent(x11.display(), &event);
            // Expose events come in series, and count is 0 on the last; waiting for it paints
            // everything once.
            if (event.type == Expose && event.xexpose.count == 0) {
                paint();
            } else if (event.type == KeyPress) {
                // Index 0 is the key without modifiers, so Shift held with Enter still closes the
                // box.
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                open = !(key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space);
            } else if (event.type == ButtonPress) {
                open = !(event.xbutton.x >= buttonX && event.xbutton.x < buttonX + buttonWidth
                         && event.xbutton.y >= buttonY && event.xbutton.y < buttonY + buttonHeight);
            } else if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == deleteWindow) {
                open = false;
            }
        }
    }
    XftDrawDestroy(draw);
    XFreeGC(x11.display(), shapes);
    XDestroyWindow(x11.display(), window);
    XFlush(x11.display());
    return true;
}

} // namespace QovPhotoshopPlugin
