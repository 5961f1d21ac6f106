<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BackgroundProgressWidget</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CBackgroundSaver</name>
    <message>
        <source>The image saver did not answer.</source>
        <translation>The image saver did not answer.</translation>
    </message>
    <message>
        <source>The image saver ended before it was ready.</source>
        <translation>The image saver ended before it was ready.</translation>
    </message>
</context>
<context>
    <name>CBackgroundSaverProgressWidget</name>
    <message>
        <source>Saving %1 of %2</source>
        <translation>Saving %1 of %2</translation>
    </message>
    <message>
        <source>Show %1 error</source>
        <translation>Show %1 error</translation>
    </message>
    <message>
        <source>Show %1 errors</source>
        <translation>Show %1 errors</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Canceled</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>CErrorDialog</name>
    <message>
        <source>the input image could not be found.</source>
        <translation>the input image could not be found.</translation>
    </message>
    <message>
        <source>a file with the same name already exists in the destination folder.</source>
        <translation>a file with the same name already exists in the destination folder.</translation>
    </message>
    <message>
        <source>there&apos;s no more space on the destination drive.</source>
        <translation>there&apos;s no more space on the destination drive.</translation>
    </message>
    <message>
        <source>the destination folder is write protected.</source>
        <translation>the destination folder is write protected.</translation>
    </message>
    <message>
        <source>the destination folder couldn&apos;t be found.</source>
        <translation>the destination folder couldn&apos;t be found.</translation>
    </message>
    <message>
        <source>a processing error occurred.</source>
        <translation>a processing error occurred.</translation>
    </message>
    <message>
        <source>the operation was canceled.</source>
        <translation>the operation was canceled.</translation>
    </message>
    <message>
        <source>the image was changed by another program since it was opened.</source>
        <translation>the image was changed by another program since it was opened.</translation>
    </message>
    <message>
        <source>%1 images couldn&apos;t be saved as </source>
        <translation>%1 images couldn&apos;t be saved as </translation>
    </message>
    <message>
        <source>1 image couldn&apos;t be saved as </source>
        <translation>1 image couldn&apos;t be saved as </translation>
    </message>
</context>
<context>
    <name>CRemainingTimer</name>
    <message>
        <source>Less than %1 hours remaining</source>
        <translation>Less than %1 hours remaining</translation>
    </message>
    <message>
        <source>About 1 hour remaining</source>
        <translation>About 1 hour remaining</translation>
    </message>
    <message>
        <source>About %1 hours remaining</source>
        <translation>About %1 hours remaining</translation>
    </message>
    <message>
        <source>About 1 minute remaining</source>
        <translation>About 1 minute remaining</translation>
    </message>
    <message>
        <source>About %1 minutes remaining</source>
        <translation>About %1 minutes remaining</translation>
    </message>
    <message>
        <source>About 1 second remaining</source>
        <translation>About 1 second remaining</translation>
    </message>
    <message>
        <source>About %1 seconds remaining</source>
        <translation>About %1 seconds remaining</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>What went wrong?</source>
        <translation>What went wrong?</translation>
    </message>
</context>
</TS>
