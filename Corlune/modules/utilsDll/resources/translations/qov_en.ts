<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AREdit</name>
    <message>
        <source>Enter ratio (W/H)</source>
        <translation>Enter ratio (W/H)</translation>
    </message>
</context>
<context>
    <name>ARModel</name>
    <message>
        <source>Add Custom...</source>
        <translation>Add Custom...</translation>
    </message>
</context>
<context>
    <name>CLanguageManager</name>
    <message>
        <source>language name</source>
        <translation>English</translation>
    </message>
    <message>
        <source>language number</source>
        <translation>1033</translation>
    </message>
</context>
<context>
    <name>CPrintPreviewWindow</name>
    <message>
        <source>Print Preview</source>
        <translation>Print Preview</translation>
    </message>
    <message>
        <source>Scale to fit</source>
        <translation>Scale to fit</translation>
    </message>
    <message>
        <source>Image width</source>
        <translation>Image width</translation>
    </message>
    <message>
        <source>Image height</source>
        <translation>Image height</translation>
    </message>
    <message>
        <source>Image size unit</source>
        <translation>Image size unit</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Image position</source>
        <translation>Image position</translation>
    </message>
    <message>
        <source>Top-left</source>
        <translation>Top-left</translation>
    </message>
    <message>
        <source>Top-center</source>
        <translation>Top-center</translation>
    </message>
    <message>
        <source>Top-right</source>
        <translation>Top-right</translation>
    </message>
    <message>
        <source>Middle-left</source>
        <translation>Middle-left</translation>
    </message>
    <message>
        <source>Center (default)</source>
        <translation>Center (default)</translation>
    </message>
    <message>
        <source>Middle-right</source>
        <translation>Middle-right</translation>
    </message>
    <message>
        <source>Bottom-left</source>
        <translation>Bottom-left</translation>
    </message>
    <message>
        <source>Bottom-center</source>
        <translation>Bottom-center</translation>
    </message>
    <message>
        <source>Bottom-right</source>
        <translation>Bottom-right</translation>
    </message>
    <message>
        <source>Printer DPI</source>
        <translation>Printer DPI</translation>
    </message>
    <message>
        <source>in</source>
        <translation>in</translation>
    </message>
    <message>
        <source>cm</source>
        <translation>cm</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>Page Setup</source>
        <translation>Page Setup</translation>
    </message>
    <message>
        <source>Printer Setup</source>
        <translation>Printer Setup</translation>
    </message>
    <message>
        <source>Print image</source>
        <translation>Print image</translation>
    </message>
    <message>
        <source>No printer installed: Print saves the page as %1</source>
        <translation>No printer installed: Print saves the page as %1</translation>
    </message>
    <message>
        <source>Nothing was painted on the page.</source>
        <translation>Nothing was painted on the page.</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>The picture was not printed.
%1</source>
        <translation>The picture was not printed.
%1</translation>
    </message>
</context>
<context>
    <name>CPrintManager</name>
    <message>
        <source>The printer %1 is not available.</source>
        <translation>The printer %1 is not available.</translation>
    </message>
    <message>
        <source>The picture to print has not arrived yet.</source>
        <translation>The picture to print has not arrived yet.</translation>
    </message>
    <message>
        <source>The file %1 could not be written.</source>
        <translation>The file %1 could not be written.</translation>
    </message>
    <message>
        <source>The printer %1 did not take the page.</source>
        <translation>The printer %1 did not take the page.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Windows small space message on drive %1</source>
        <translation>Qov Tintora cannot start since there is not enough free space on disk %1.
Please remove unnecessary files from the disk and try again.</translation>
    </message>
    <message>
        <source>Out of memory. Program will be closed.</source>
        <translation>Qov Tintora must close because there is not enough memory available.
Please close some other programs and try to start Qov Tintora again.</translation>
    </message>
    <message>
        <source>%1 has run out of memory. The application may now become unstable. Please close %2 and Photoshop, quit all other programs running, and try again.</source>
        <translation>%1 has run out of memory. The application may now become unstable. Please close %2 and Photoshop, quit all other programs running, and try again.</translation>
    </message>
    <message>
        <source>Unhandled exception. Program will be closed.</source>
        <translation>Qov Tintora must close because of an unhandled exception.</translation>
    </message>
    <message>
        <source>Sorry, but this file type is not supported. Please, try again.</source>
        <translation>This file cannot be opened by Qov Tintora.</translation>
    </message>
</context>
<context>
    <name>CColorComboBox</name>
    <message>
        <source>Ferric Sulfate</source>
        <translation>Ferric Sulfate</translation>
    </message>
    <message>
        <source>Gold</source>
        <translation>Gold</translation>
    </message>
    <message>
        <source>Selenium</source>
        <translation>Selenium</translation>
    </message>
    <message>
        <source>Sepia Terra</source>
        <translation>Sepia Terra</translation>
    </message>
    <message>
        <source>Sepia Gold</source>
        <translation>Sepia Gold</translation>
    </message>
    <message>
        <source>Sepia</source>
        <translation>Sepia</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Custom colors</source>
        <translation>Custom colors</translation>
    </message>
    <message>
        <source>No toning</source>
        <translation>No toning</translation>
    </message>
    <message>
        <source>No more available space</source>
        <translation>No more available space</translation>
    </message>
    <message>
        <source>Custom color %1
H:%2, S:%3</source>
        <translation>Custom color %1
H:%2, S:%3</translation>
    </message>
</context>
<context>
    <name>CBlurModeButton</name>
    <message>
        <source>Vignetting</source>
        <translation>Vignetting</translation>
    </message>
    <message>
        <source>Soft Focus</source>
        <translation>Soft Focus</translation>
    </message>
</context>
<context>
    <name>CRandomizePushButton</name>
    <message>
        <source>Randomize</source>
        <translation>Randomize</translation>
    </message>
</context>
<context>
    <name>CSideBySidePictureRotateWidget</name>
    <message>
        <source>Rotate</source>
        <translation>Rotate</translation>
    </message>
</context>
<context>
    <name>wLightleak</name>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Any side</source>
        <translation>Any side</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Bottom</translation>
    </message>
</context>
</TS>
