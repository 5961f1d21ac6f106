<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DecadeItemDelegate</name>
    <message>
        <source>%1 film</source>
        <translation>%1 film</translation>
    </message>
    <message>
        <source>%1 films</source>
        <translation>%1 films</translation>
    </message>
</context>
<context>
    <name>TimeMachineDescriptionBigDialog</name>
    <message>
        <source>Previous preset</source>
        <translation>Previous preset</translation>
    </message>
    <message>
        <source>Next preset</source>
        <translation>Next preset</translation>
    </message>
    <message>
        <source>Matching renderings:</source>
        <translation>Matching renderings:</translation>
    </message>
</context>
</TS>
