<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<!-- The window's English wording where it differs from the source text: the
     form's translation keys, and a few source texts reworded. -->
<context>
    <name>CMainWindow</name>
    <message>
        <source>Process image and Save</source>
        <translation>Save image</translation>
    </message>
</context>
<context>
    <name>QovClass</name>
    <message>
        <source>OpenToolTip</source>
        <translation>Open image</translation>
    </message>
    <message>
        <source>Process image and Save As...</source>
        <translation>Save image as...</translation>
    </message>
    <message>
        <source>SaveAsToolTip</source>
        <translation>Save image as</translation>
    </message>
    <message>
        <source>Process image and Save</source>
        <translation>Save image</translation>
    </message>
    <message>
        <source>minimizeFullscreenMode</source>
        <translation>Show full screen</translation>
    </message>
    <message>
        <source>actionOpenPrevFile</source>
        <translation>Previous image</translation>
    </message>
    <message>
        <source>actionOpenNextFile</source>
        <translation>Next image</translation>
    </message>
</context>
</TS>
