<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name></name>
    <message id="chat.privates.emptytitle">
        <source>chat.privates.emptytitle</source>
        <translation>Nadie esta mirando el canal</translation>
    </message>
    <message id="chat.privates.emptymessage">
        <source>chat.privates.emptymessage</source>
        <translation>Cuando alguien ingresa al canal, puedes enviar mensajes privados a cada persona</translation>
    </message>
    <message id="app.index.title">
        <source>app.index.title</source>
        <translation>Mirava | Vídeo en vivo</translation>
    </message>
    <message id="auth.index.loading">
        <source>auth.index.loading</source>
        <translation>Cargando vista de autenticación</translation>
    </message>
    <message id="auth.index.login">
        <source>auth.index.login</source>
        <translation>Iniciando session</translation>
    </message>
    <message id="auth.index.unreachable">
        <source>auth.index.unreachable</source>
        <translation>No se puede conectar con el servidor %1. Revise la conexión e inténtelo de nuevo.</translation>
    </message>
    <message id="auth.index.noanswer">
        <source>auth.index.noanswer</source>
        <translation>El servidor %1 no responde. Inténtelo más tarde.</translation>
    </message>
    <message id="auth.index.refused">
        <source>auth.index.refused</source>
        <translation>El servidor rechazó el usuario o la contraseña. Elija una forma de ingresar.</translation>
    </message>
    <message id="auth.index.failed">
        <source>auth.index.failed</source>
        <translation>El servidor %1 no pudo iniciar la sesión (error %2). Inténtelo más tarde.</translation>
    </message>
    <message id="auth.index.apple">
        <source>auth.index.apple</source>
        <translation>Ingresar con Apple</translation>
    </message>
    <message id="auth.index.google">
        <source>auth.index.google</source>
        <translation>Ingresar con Google</translation>
    </message>
    <message id="auth.index.facebook">
        <source>auth.index.facebook</source>
        <translation>Ingresar con Facebook</translation>
    </message>
    <message id="auth.index.phone">
        <source>auth.index.phone</source>
        <translation>Ingresar con numero telefonico</translation>
    </message>
    <message id="auth.index.anonymous">
        <source>auth.index.anonymous</source>
        <translation>Ingresar como Anonimo</translation>
    </message>
    <message id="auth.index.agree">
        <source>auth.index.agree</source>
        <translation>Al continuar, confirma que ha leído y acepta nuestros&lt;br/&gt;&lt;a href="%1/terms"&gt;Términos y condiciones&lt;/a&gt; y &lt;a href="%1/privacity"&gt;Política de privacidad&lt;/a&gt;</translation>
    </message>
    <message id="onboarding.index.title1">
        <source>onboarding.index.title1</source>
        <translation>¡Bienvenido a Mirava!</translation>
    </message>
    <message id="onboarding.index.msg1">
        <source>onboarding.index.msg1</source>
        <translation>Sumérgete en un mundo de entretenimiento y creatividad infinitos con Mirava. Descubre contenido cautivador, conéctate con creadores y únete a una vibrante comunidad de entusiastas. ¡Comienza tu viaje ahora y desbloquea la experiencia definitiva de transmisión de video!</translation>
    </message>
    <message id="onboarding.index.title2">
        <source>onboarding.index.title2</source>
        <translation>Explora Contenido Variado</translation>
    </message>
    <message id="onboarding.index.msg2">
        <source>onboarding.index.msg2</source>
        <translation> Con Mirava, tienes acceso a una amplia gama de categorías de contenido, desde videos populares hasta intereses de nicho. Explora documentales cautivadores, emocionantes transmisiones de juegos, tutoriales informativos y mucho más. ¡Sea cual sea tu pasión, Mirava tiene algo para todos!</translation>
    </message>
    <message id="onboarding.index.title3">
        <source>onboarding.index.title3</source>
        <translation> Conéctate y Participa</translation>
    </message>
    <message id="onboarding.index.msg3">
        <source>onboarding.index.msg3</source>
        <translation>Conéctate con otros entusiastas, interactúa con tus creadores favoritos y comparte tus pasiones con el mundo. Con las características interactivas de Mirava, puedes comentar, dar me gusta y compartir contenido en tiempo real. ¡Únete a nuestra vibrante comunidad hoy y sé parte de la emoción!</translation>
    </message>
    <message id="onboarding.index.start">
        <source>onboarding.index.start</source>
        <translation>Empezar ahora</translation>
    </message>
    <message id="room.index.title">
        <source>room.index.title</source>
        <translation>Nueva Version</translation>
    </message>
    <message id="room.index.version">
        <source>room.index.version</source>
        <translation>Descarga la última versión de mirava</translation>
    </message>
    <message id="fields.file.uploading">
        <source>fields.file.uploading</source>
        <translation>Subiendo</translation>
    </message>
    <message id="fields.file.failed">
        <source>fields.file.failed</source>
        <translation>No se pudo subir el archivo</translation>
    </message>
</context>
</TS>
