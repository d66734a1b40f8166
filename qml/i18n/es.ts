<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name></name>
    <message id="chat.core.readall">
        <source>chat.core.readall</source>
        <translation>Leer todo</translation>
    </message>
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
    <message id="fields.file.unreachable">
        <source>fields.file.unreachable</source>
        <translation>No se puede conectar con el servidor</translation>
    </message>
    <message id="publicities.index.title">
        <source>publicities.index.title</source>
        <translation>Videos/Imagenes</translation>
    </message>
    <message id="publicities.index.loading">
        <source>publicities.index.loading</source>
        <translation>Cargando vista de videos</translation>
    </message>
    <message id="publicities.index.emptytitle">
        <source>publicities.index.emptytitle</source>
        <translation>Subir video</translation>
    </message>
    <message id="publicities.index.emptymsg">
        <source>publicities.index.emptymsg</source>
        <translation>Publica un video en tu cuenta</translation>
    </message>
    <message id="publicities.item.attachment">
        <source>publicities.item.attachment</source>
        <translation>Archivo</translation>
    </message>
    <message id="publicities.item.comment">
        <source>publicities.item.comment</source>
        <translation>Comentario</translation>
    </message>
    <message id="publicities.item.refused">
        <source>publicities.item.refused</source>
        <translation>El archivo no se guardó</translation>
    </message>
    <message id="settings.index.title">
        <source>settings.index.title</source>
        <translation>Configuración</translation>
    </message>
    <message id="settings.index.loading">
        <source>settings.index.loading</source>
        <translation>Cargando vista de configuración</translation>
    </message>
    <message id="settings.index.field.label.username">
        <source>settings.index.field.label.username</source>
        <translation>Nombre de usuario</translation>
    </message>
    <message id="settings.index.field.label.email">
        <source>settings.index.field.label.email</source>
        <translation>Correo electronico</translation>
    </message>
    <message id="settings.index.field.label.category">
        <source>settings.index.field.label.category</source>
        <translation>Categoria</translation>
    </message>
    <message id="settings.index.field.label.ansafone">
        <source>settings.index.field.label.ansafone</source>
        <translation>Contestar automaticamente</translation>
    </message>
    <message id="settings.index.field.label.notification">
        <source>settings.index.field.label.notification</source>
        <translation>Notificaciones</translation>
    </message>
    <message id="settings.index.field.label.image">
        <source>settings.index.field.label.image</source>
        <translation>Imagen del canal</translation>
    </message>
    <message id="settings.index.picture.refused">
        <source>settings.index.picture.refused</source>
        <translation>La imagen no se guardó</translation>
    </message>
    <message id="settings.index.notsaved.title">
        <source>settings.index.notsaved.title</source>
        <translation>Configuración no guardada</translation>
    </message>
    <message id="settings.index.notsaved.message">
        <source>settings.index.notsaved.message</source>
        <translation>El servidor no aceptó tu configuración</translation>
    </message>
    <message id="settings.index.notsaved.unreachable">
        <source>settings.index.notsaved.unreachable</source>
        <translation>No se puede conectar con el servidor: la configuración no se guardó</translation>
    </message>
    <message id="state.index.title">
        <source>state.index.title</source>
        <translation>Ush, hay problemas de conexion</translation>
    </message>
    <message id="state.index.msg">
        <source>state.index.msg</source>
        <translation>Revisa tu conexión a internet y vuelve a intentarlo</translation>
    </message>
    <message id="auth.phone.title">
        <source>auth.phone.title</source>
        <translation>Ingresa tu número de teléfono</translation>
    </message>
    <message id="auth.phone.message1">
        <source>auth.phone.message1</source>
        <translation>Mirava necesitará verificar tu número de teléfono</translation>
    </message>
    <message id="auth.phone.message2">
        <source>auth.phone.message2</source>
        <translation>Es posible que el proveedor aplique cargos por SMS</translation>
    </message>
    <message id="auth.phone.field.label.country_code">
        <source>auth.phone.field.label.country_code</source>
        <translation>Código de país</translation>
    </message>
    <message id="auth.phone.field.label.phone">
        <source>auth.phone.field.label.phone</source>
        <translation>Número de teléfono</translation>
    </message>
    <message id="auth.phone.field.label.verification_code">
        <source>auth.phone.field.label.verification_code</source>
        <translation>Código de verificación</translation>
    </message>
    <message id="auth.phone.button.step1">
        <source>auth.phone.button.step1</source>
        <translation>Verificar</translation>
    </message>
    <message id="auth.phone.button.step2">
        <source>auth.phone.button.step2</source>
        <translation>Ingresar</translation>
    </message>
    <message id="home.index.loading">
        <source>home.index.loading</source>
        <translation>Cargando la vista principal</translation>
    </message>
    <message id="home.index.mychannel">
        <source>home.index.mychannel</source>
        <translation>Mi canal</translation>
    </message>
    <message id="home.index.settings">
        <source>home.index.settings</source>
        <translation>Configuración</translation>
    </message>
    <message id="home.index.publicities">
        <source>home.index.publicities</source>
        <translation>Subir Video</translation>
    </message>
    <message id="home.index.signout">
        <source>home.index.signout</source>
        <translation>Salir</translation>
    </message>
    <message id="home.shelf.emptytitle">
        <source>home.shelf.emptytitle</source>
        <translation>No se encontraron resultados</translation>
    </message>
    <message id="home.shelf.emptymessage">
        <source>home.shelf.emptymessage</source>
        <translation>Intenta ajustar tu búsqueda o tus filtros para encontrar lo que buscas</translation>
    </message>
    <message id="home.search.placeholder">
        <source>home.search.placeholder</source>
        <translation>Buscar</translation>
    </message>
    <message id="home.search.field.label.category">
        <source>home.search.field.label.category</source>
        <translation>Categoria</translation>
    </message>
    <message id="home.search.field.label.stream">
        <source>home.search.field.label.stream</source>
        <translation>En vivo</translation>
    </message>
    <message id="home.search.field.label.online">
        <source>home.search.field.label.online</source>
        <translation>En linea</translation>
    </message>
    <message id="home.search.field.label.private">
        <source>home.search.field.label.private</source>
        <translation>Privados</translation>
    </message>
    <message id="home.search.field.label.censure">
        <source>home.search.field.label.censure</source>
        <translation>Censurados</translation>
    </message>
    <message id="home.search.field.label.offline">
        <source>home.search.field.label.offline</source>
        <translation>Desconectados</translation>
    </message>
    <message id="home.search.field.label.distance">
        <source>home.search.field.label.distance</source>
        <translation>Distacia de busqueda</translation>
    </message>
    <message id="search.index.loading">
        <source>search.index.loading</source>
        <translation>Cargando opciones de búsqueda</translation>
    </message>
    <message id="search.index.title">
        <source>search.index.title</source>
        <translation>Opciones de búsqueda</translation>
    </message>
    <message id="app.access.close">
        <source>app.access.close</source>
        <translation>Cerrar</translation>
    </message>
    <message id="onboarding.index.screen">
        <source>onboarding.index.screen</source>
        <translation>Introducción</translation>
    </message>
    <message id="auth.index.screen">
        <source>auth.index.screen</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message id="auth.phone.screen">
        <source>auth.phone.screen</source>
        <translation>Iniciar sesión con un teléfono</translation>
    </message>
    <message id="home.index.screen">
        <source>home.index.screen</source>
        <translation>Inicio</translation>
    </message>
    <message id="home.index.menu">
        <source>home.index.menu</source>
        <translation>Menú</translation>
    </message>
    <message id="home.index.drawer">
        <source>home.index.drawer</source>
        <translation>Menú</translation>
    </message>
    <message id="home.search.settings">
        <source>home.search.settings</source>
        <translation>Opciones de búsqueda</translation>
    </message>
    <message id="home.list.toggle">
        <source>home.list.toggle</source>
        <translation>Mostrar u ocultar la lista</translation>
    </message>
    <message id="home.list.channels">
        <source>home.list.channels</source>
        <translation>Lista</translation>
    </message>
    <message id="home.shelf.grid">
        <source>home.shelf.grid</source>
        <translation>Canales</translation>
    </message>
    <message id="home.tag.list">
        <source>home.tag.list</source>
        <translation>Etiquetas</translation>
    </message>
    <message id="search.index.screen">
        <source>search.index.screen</source>
        <translation>Opciones de búsqueda</translation>
    </message>
    <message id="settings.index.screen">
        <source>settings.index.screen</source>
        <translation>Ajustes</translation>
    </message>
    <message id="publicities.index.screen">
        <source>publicities.index.screen</source>
        <translation>Publicidades</translation>
    </message>
    <message id="publicities.index.plus">
        <source>publicities.index.plus</source>
        <translation>Añadir una publicidad</translation>
    </message>
    <message id="publicities.item.delete">
        <source>publicities.item.delete</source>
        <translation>Borrar esta publicidad</translation>
    </message>
    <message id="state.index.screen">
        <source>state.index.screen</source>
        <translation>Problemas de conexión</translation>
    </message>
    <message id="state.index.check">
        <source>state.index.check</source>
        <translation>Comprobar la conexión ahora</translation>
    </message>
    <message id="room.index.screen">
        <source>room.index.screen</source>
        <translation>Sala</translation>
    </message>
    <message id="room.control.chat">
        <source>room.control.chat</source>
        <translation>Chats</translation>
    </message>
    <message id="room.control.microphone">
        <source>room.control.microphone</source>
        <translation>Micrófono</translation>
    </message>
    <message id="room.control.camera">
        <source>room.control.camera</source>
        <translation>Cámara</translation>
    </message>
    <message id="room.control.like">
        <source>room.control.like</source>
        <translation>Me gusta</translation>
    </message>
    <message id="room.control.list">
        <source>room.control.list</source>
        <translation>Añadir a una lista</translation>
    </message>
    <message id="room.control.dislike">
        <source>room.control.dislike</source>
        <translation>No me gusta</translation>
    </message>
    <message id="room.control.photo">
        <source>room.control.photo</source>
        <translation>Foto</translation>
    </message>
    <message id="room.control.screen">
        <source>room.control.screen</source>
        <translation>Compartir pantalla</translation>
    </message>
    <message id="room.chats.panel">
        <source>room.chats.panel</source>
        <translation>Chats</translation>
    </message>
    <message id="room.peer.chat">
        <source>room.peer.chat</source>
        <translation>Chat privado con %1</translation>
    </message>
    <message id="room.peer.like">
        <source>room.peer.like</source>
        <translation>Me gusta %1</translation>
    </message>
    <message id="room.peer.streams">
        <source>room.peer.streams</source>
        <translation>Siguiente emisión de %1</translation>
    </message>
    <message id="chat.core.input">
        <source>chat.core.input</source>
        <translation>Mensaje</translation>
    </message>
    <message id="chat.core.send">
        <source>chat.core.send</source>
        <translation>Enviar</translation>
    </message>
    <message id="chat.core.messages">
        <source>chat.core.messages</source>
        <translation>Mensajes</translation>
    </message>
    <message id="chat.peers.list">
        <source>chat.peers.list</source>
        <translation>Personas</translation>
    </message>
    <message id="chat.message.announce">
        <source>chat.message.announce</source>
        <translation>%1: %2</translation>
    </message>
    <message id="chat.message.announce.private">
        <source>chat.message.announce.private</source>
        <translation>Mensaje privado de %1: %2</translation>
    </message>
    <message id="fields.file.pick">
        <source>fields.file.pick</source>
        <translation>Elegir un archivo</translation>
    </message>
</context>
</TS>
