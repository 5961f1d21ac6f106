<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CFileBrowserInfoWidget</name>
    <message>
        <source>Check out the Qov Academy.</source>
        <translation>Check out the Qov Academy.</translation>
    </message>
</context>
<context>
    <name>fileBrowserInfoWidget</name>
    <message>
        <source>Discover how to process your first images, find many tutorials, webinars and video.</source>
        <translation>Discover how to process your first images, find many tutorials, webinars and video.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
