<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name></name>
    <message id="app.index.title">
        <source>app.index.title</source>
        <translation>Mirava | Vídeo en vivo</translation>
    </message>
</context>
</TS>
