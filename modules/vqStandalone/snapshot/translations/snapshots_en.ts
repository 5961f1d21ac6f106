<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>SnapshotModel</name>
    <message>
        <source>No correction</source>
        <translation>No correction</translation>
    </message>
    <message>
        <source>Auto-corrected</source>
        <translation>Auto-corrected</translation>
    </message>
</context>
<context>
    <name>SnapshotView</name>
    <message>
        <source>Recall snapshot</source>
        <translation>Recall snapshot</translation>
    </message>
    <message>
        <source>Recall</source>
        <translation>Recall</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>SnapshotWidget</name>
    <message>
        <source>Snapshot</source>
        <translation>Snapshot</translation>
    </message>
</context>
<context>
    <name>snapshotWidgetContainer</name>
    <message>
        <source>SnapshotWidget</source>
        <translation>SnapshotWidget</translation>
    </message>
    <message>
        <source>COMPARE WITH</source>
        <translation>COMPARE WITH</translation>
    </message>
    <message>
        <source>Take snapshot</source>
        <translation>Take snapshot</translation>
    </message>
</context>
<context>
    <name>SnapshotButton</name>
    <message>
        <source>Compare</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Compare with current Snapshot</source>
        <translation>Compare with current Snapshot</translation>
    </message>
    <message>
        <source>Change reference image</source>
        <translation>Change reference image</translation>
    </message>
    <message>
        <source>Take snapshot</source>
        <translation>Take snapshot</translation>
    </message>
</context>
<context>
    <name>QovClass</name>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
</context>
</TS>
