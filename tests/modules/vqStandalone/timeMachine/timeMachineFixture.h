/*
 * Supplies the input that the dialog and model tests read from disk. decadesXml() returns a whole
 * decades document, writeFile() stores it, or an altered copy of it, and writePicture() makes the
 * image files the document names. No picture exists until a test writes it, so an event has no
 * image by default. The tests compare exact names, counts and order, and some patch the text by
 * literal replacement, so a change to the document has to be carried into them.
 */
#pragma once

// A small decades file for the time-machine tests: three decades (the first
// with a Japanese name), events with and without films, a film listed in two
// decades and a base film whose variant only is listed.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

namespace TimeMachineFixture {

inline QByteArray decadesXml()
{
    // Tests rely on the gaps too: event 3 has no event_films, so its film list is empty, and event
    // 4 has no title_ja, so its title is empty under "ja".
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<decades>
  <decade id="1" name="1900's" name_ja="1900年代">
    <decade_films><film name="Alpha"/><film name="BetaGrain"/><film name="Shared"/></decade_films>
    <events>
      <event id="1">
        <image>1.jpg</image><thumbnail>1-thumb.jpg</thumbnail>
        <event_films><film name="Alpha"/><film name="BetaGrain"/><film name="Shared"/></event_films>
        <copyright>Photo: ours</copyright>
        <title_en>First</title_en><description_en>First told</description_en>
        <title_ja>Daiichi</title_ja><description_ja>Daiichi told</description_ja>
      </event>
      <event id="2">
        <image>2.jpg</image><thumbnail>2-thumb.jpg</thumbnail>
        <event_films><film name="Alpha"/></event_films>
        <copyright>Photo: ours too</copyright>
        <title_en>Second</title_en><description_en>Second told</description_en>
      </event>
    </events>
  </decade>
  <decade id="2" name="1910's">
    <decade_films><film name="Shared"/><film name="Gamma"/></decade_films>
    <events>
      <event id="3">
        <image>3.jpg</image><thumbnail>3-thumb.jpg</thumbnail>
        <copyright>Photo: third</copyright>
        <title_en>Third</title_en><description_en>Third told</description_en>
        <title_ja>Daisan</title_ja><description_ja>Daisan told</description_ja>
      </event>
    </events>
  </decade>
  <decade id="3" name="1920's">
    <decade_films><film name="Delta"/></decade_films>
    <events>
      <event id="4"><image>4.jpg</image><thumbnail>4-thumb.jpg</thumbnail>
        <event_films><film name="Delta"/></event_films>
        <title_en>Fourth</title_en></event>
      <event id="5"><image>5.jpg</image><thumbnail>5-thumb.jpg</thumbnail>
        <event_films><film name="Delta"/></event_films>
        <title_en>Fifth</title_en></event>
    </events>
  </decade>
</decades>
)");
}

inline bool writeFile(const QString& path, const QByteArray& content)
{
    // An existing file is truncated, and the destructor closes the file on return, so a reader can
    // open it at once.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A small picture of `size` in one colour.
inline bool writePicture(const QString& path, const QSize& size)
{
    // A new QImage holds undefined pixels until it is filled.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    return image.save(path, "JPG");
}

} // namespace TimeMachineFixture
