<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="chat.core.readall">
        <source>chat.core.readall</source>
        <translation>Read all</translation>
    </message>
    <message id="chat.privates.emptytitle">
        <source>chat.privates.emptytitle</source>
        <translation>No one into the channel</translation>
    </message>
    <message id="chat.privates.emptymessage">
        <source>chat.privates.emptymessage</source>
        <translation>When someone enters the channel, you can send private messages to each person</translation>
    </message>
    <message id="app.index.title">
        <source>app.index.title</source>
        <translation>Mirava | Video Streaming</translation>
    </message>
    <message id="auth.index.loading">
        <source>auth.index.loading</source>
        <translation>Loading auth view</translation>
    </message>
    <message id="auth.index.login">
        <source>auth.index.login</source>
        <translation>Logging in</translation>
    </message>
    <message id="auth.index.unreachable">
        <source>auth.index.unreachable</source>
        <translation>Cannot reach the server at %1. Check the connection and try again.</translation>
    </message>
    <message id="auth.index.noanswer">
        <source>auth.index.noanswer</source>
        <translation>The server at %1 does not answer. Try again later.</translation>
    </message>
    <message id="auth.index.refused">
        <source>auth.index.refused</source>
        <translation>The server refused the user name or password. Choose a way to sign in.</translation>
    </message>
    <message id="auth.index.failed">
        <source>auth.index.failed</source>
        <translation>The server at %1 could not sign you in (error %2). Try again later.</translation>
    </message>
    <message id="auth.index.apple">
        <source>auth.index.apple</source>
        <translation>Sign in with Apple</translation>
    </message>
    <message id="auth.index.google">
        <source>auth.index.google</source>
        <translation>Sign in with Google</translation>
    </message>
    <message id="auth.index.facebook">
        <source>auth.index.facebook</source>
        <translation>Sign in with Facebook</translation>
    </message>
    <message id="auth.index.phone">
        <source>auth.index.phone</source>
        <translation>Sign in with Phone</translation>
    </message>
    <message id="auth.index.anonymous">
        <source>auth.index.anonymous</source>
        <translation>Sign in as Anonymous</translation>
    </message>
    <message id="auth.index.agree">
        <source>auth.index.agree</source>
        <translation>By continuing, you're confirming that you've read an agree to our&lt;br/&gt;&lt;a href="%1/terms"&gt;Terms and Conditions&lt;/a&gt; and &lt;a href="%1/privacity"&gt;Privacy Policy&lt;/a&gt;</translation>
    </message>
    <message id="onboarding.index.title1">
        <source>onboarding.index.title1</source>
        <translation>Welcome to Mirava!</translation>
    </message>
    <message id="onboarding.index.msg1">
        <source>onboarding.index.msg1</source>
        <translation>Dive into a world of endless entertainment and creativity with Mirava. Discover captivating content, connect with creators, and join a vibrant community of enthusiasts. Start your journey now and unlock the ultimate video streaming experience!</translation>
    </message>
    <message id="onboarding.index.title2">
        <source>onboarding.index.title2</source>
        <translation>Explore Diverse Content</translation>
    </message>
    <message id="onboarding.index.msg2">
        <source>onboarding.index.msg2</source>
        <translation>With Mirava, you have access to a wide range of content categories, from trending videos to niche interests. Explore captivating documentaries, thrilling gaming streams, insightful tutorials, and much more. Whatever your passion, Mirava has something for everyone!</translation>
    </message>
    <message id="onboarding.index.title3">
        <source>onboarding.index.title3</source>
        <translation>Connect and Engage</translation>
    </message>
    <message id="onboarding.index.msg3">
        <source>onboarding.index.msg3</source>
        <translation>Connect with fellow enthusiasts, engage with your favorite creators, and share your passions with the world. With Mirava's interactive features, you can comment, like, and share content in real-time. Join our vibrant community today and be part of the excitement!</translation>
    </message>
    <message id="onboarding.index.start">
        <source>onboarding.index.start</source>
        <translation>Start now</translation>
    </message>
    <message id="room.index.title">
        <source>room.index.title</source>
        <translation>New Version</translation>
    </message>
    <message id="room.index.version">
        <source>room.index.version</source>
        <translation>Download lastest version of mirava</translation>
    </message>
    <message id="fields.file.uploading">
        <source>fields.file.uploading</source>
        <translation>Uploading</translation>
    </message>
    <message id="fields.file.failed">
        <source>fields.file.failed</source>
        <translation>The file could not be uploaded</translation>
    </message>
    <message id="fields.file.unreachable">
        <source>fields.file.unreachable</source>
        <translation>The server could not be reached</translation>
    </message>
    <message id="publicities.index.title">
        <source>publicities.index.title</source>
        <translation>Videos/Images</translation>
    </message>
    <message id="publicities.index.loading">
        <source>publicities.index.loading</source>
        <translation>Loading videos view</translation>
    </message>
    <message id="publicities.index.emptytitle">
        <source>publicities.index.emptytitle</source>
        <translation>Upload Video</translation>
    </message>
    <message id="publicities.index.emptymsg">
        <source>publicities.index.emptymsg</source>
        <translation>Post a video to your account</translation>
    </message>
    <message id="publicities.item.attachment">
        <source>publicities.item.attachment</source>
        <translation>File</translation>
    </message>
    <message id="publicities.item.comment">
        <source>publicities.item.comment</source>
        <translation>Comment</translation>
    </message>
    <message id="publicities.item.refused">
        <source>publicities.item.refused</source>
        <translation>The file was not stored</translation>
    </message>
    <message id="settings.index.title">
        <source>settings.index.title</source>
        <translation>Settings</translation>
    </message>
    <message id="settings.index.loading">
        <source>settings.index.loading</source>
        <translation>Loading configuration view</translation>
    </message>
    <message id="settings.index.field.label.username">
        <source>settings.index.field.label.username</source>
        <translation>Username</translation>
    </message>
    <message id="settings.index.field.label.email">
        <source>settings.index.field.label.email</source>
        <translation>Email</translation>
    </message>
    <message id="settings.index.field.label.category">
        <source>settings.index.field.label.category</source>
        <translation>Category</translation>
    </message>
    <message id="settings.index.field.label.ansafone">
        <source>settings.index.field.label.ansafone</source>
        <translation>Ansafone</translation>
    </message>
    <message id="settings.index.field.label.notification">
        <source>settings.index.field.label.notification</source>
        <translation>Notification</translation>
    </message>
    <message id="settings.index.field.label.image">
        <source>settings.index.field.label.image</source>
        <translation>Chanel Image</translation>
    </message>
    <message id="settings.index.picture.refused">
        <source>settings.index.picture.refused</source>
        <translation>The picture was not stored</translation>
    </message>
    <message id="settings.index.notsaved.title">
        <source>settings.index.notsaved.title</source>
        <translation>Settings not saved</translation>
    </message>
    <message id="settings.index.notsaved.message">
        <source>settings.index.notsaved.message</source>
        <translation>The server did not accept your settings</translation>
    </message>
    <message id="settings.index.notsaved.unreachable">
        <source>settings.index.notsaved.unreachable</source>
        <translation>The server could not be reached: your settings were not stored</translation>
    </message>
    <message id="state.index.title">
        <source>state.index.title</source>
        <translation>Ush, there are connection problems</translation>
    </message>
    <message id="state.index.msg">
        <source>state.index.msg</source>
        <translation>Check your internet connection and try again</translation>
    </message>
    <message id="auth.phone.title">
        <source>auth.phone.title</source>
        <translation>Enter your phone number</translation>
    </message>
    <message id="auth.phone.message1">
        <source>auth.phone.message1</source>
        <translation>Mirava will need to verify your phone number</translation>
    </message>
    <message id="auth.phone.message2">
        <source>auth.phone.message2</source>
        <translation>Carrier charges may apply for SMS</translation>
    </message>
    <message id="auth.phone.field.label.country_code">
        <source>auth.phone.field.label.country_code</source>
        <translation>Country Code</translation>
    </message>
    <message id="auth.phone.field.label.phone">
        <source>auth.phone.field.label.phone</source>
        <translation>Phone Number</translation>
    </message>
    <message id="auth.phone.field.label.verification_code">
        <source>auth.phone.field.label.verification_code</source>
        <translation>Verification code</translation>
    </message>
    <message id="auth.phone.button.step1">
        <source>auth.phone.button.step1</source>
        <translation>Verify</translation>
    </message>
    <message id="auth.phone.button.step2">
        <source>auth.phone.button.step2</source>
        <translation>Sign In</translation>
    </message>
    <message id="home.index.loading">
        <source>home.index.loading</source>
        <translation>Loading the main view</translation>
    </message>
    <message id="home.index.mychannel">
        <source>home.index.mychannel</source>
        <translation>My channel</translation>
    </message>
    <message id="home.index.settings">
        <source>home.index.settings</source>
        <translation>Settings</translation>
    </message>
    <message id="home.index.publicities">
        <source>home.index.publicities</source>
        <translation>Upload Video</translation>
    </message>
    <message id="home.index.signout">
        <source>home.index.signout</source>
        <translation>Sign Out</translation>
    </message>
    <message id="home.shelf.emptytitle">
        <source>home.shelf.emptytitle</source>
        <translation>No results found</translation>
    </message>
    <message id="home.shelf.emptymessage">
        <source>home.shelf.emptymessage</source>
        <translation>Try adjusting your search or filter to find what you're looking for</translation>
    </message>
    <message id="home.search.placeholder">
        <source>home.search.placeholder</source>
        <translation>Search</translation>
    </message>
    <message id="home.search.field.label.category">
        <source>home.search.field.label.category</source>
        <translation>Category</translation>
    </message>
    <message id="home.search.field.label.stream">
        <source>home.search.field.label.stream</source>
        <translation>Stream</translation>
    </message>
    <message id="home.search.field.label.online">
        <source>home.search.field.label.online</source>
        <translation>Online</translation>
    </message>
    <message id="home.search.field.label.private">
        <source>home.search.field.label.private</source>
        <translation>Private</translation>
    </message>
    <message id="home.search.field.label.censure">
        <source>home.search.field.label.censure</source>
        <translation>Censure</translation>
    </message>
    <message id="home.search.field.label.offline">
        <source>home.search.field.label.offline</source>
        <translation>Offline</translation>
    </message>
    <message id="home.search.field.label.distance">
        <source>home.search.field.label.distance</source>
        <translation>Search distance</translation>
    </message>
    <message id="search.index.loading">
        <source>search.index.loading</source>
        <translation>Loading search settings</translation>
    </message>
    <message id="search.index.title">
        <source>search.index.title</source>
        <translation>Search</translation>
    </message>
    <message id="app.access.close">
        <source>app.access.close</source>
        <translation>Close</translation>
    </message>
    <message id="onboarding.index.screen">
        <source>onboarding.index.screen</source>
        <translation>Introduction</translation>
    </message>
    <message id="auth.index.screen">
        <source>auth.index.screen</source>
        <translation>Sign in</translation>
    </message>
    <message id="auth.phone.screen">
        <source>auth.phone.screen</source>
        <translation>Sign in with a phone number</translation>
    </message>
    <message id="home.index.screen">
        <source>home.index.screen</source>
        <translation>Home</translation>
    </message>
    <message id="home.index.menu">
        <source>home.index.menu</source>
        <translation>Menu</translation>
    </message>
    <message id="home.index.drawer">
        <source>home.index.drawer</source>
        <translation>Menu</translation>
    </message>
    <message id="home.search.settings">
        <source>home.search.settings</source>
        <translation>Search settings</translation>
    </message>
    <message id="home.list.toggle">
        <source>home.list.toggle</source>
        <translation>Show or hide the list</translation>
    </message>
    <message id="home.list.channels">
        <source>home.list.channels</source>
        <translation>List</translation>
    </message>
    <message id="home.shelf.grid">
        <source>home.shelf.grid</source>
        <translation>Channels</translation>
    </message>
    <message id="home.tag.list">
        <source>home.tag.list</source>
        <translation>Tags</translation>
    </message>
    <message id="search.index.screen">
        <source>search.index.screen</source>
        <translation>Search settings</translation>
    </message>
    <message id="settings.index.screen">
        <source>settings.index.screen</source>
        <translation>Settings</translation>
    </message>
    <message id="publicities.index.screen">
        <source>publicities.index.screen</source>
        <translation>Publicities</translation>
    </message>
    <message id="publicities.index.plus">
        <source>publicities.index.plus</source>
        <translation>Add a publicity</translation>
    </message>
    <message id="publicities.item.delete">
        <source>publicities.item.delete</source>
        <translation>Delete this publicity</translation>
    </message>
    <message id="state.index.screen">
        <source>state.index.screen</source>
        <translation>Connection problems</translation>
    </message>
    <message id="state.index.check">
        <source>state.index.check</source>
        <translation>Check the connection now</translation>
    </message>
    <message id="room.index.screen">
        <source>room.index.screen</source>
        <translation>Room</translation>
    </message>
    <message id="room.control.chat">
        <source>room.control.chat</source>
        <translation>Chats</translation>
    </message>
    <message id="room.control.microphone">
        <source>room.control.microphone</source>
        <translation>Microphone</translation>
    </message>
    <message id="room.control.camera">
        <source>room.control.camera</source>
        <translation>Camera</translation>
    </message>
    <message id="room.control.like">
        <source>room.control.like</source>
        <translation>Like</translation>
    </message>
    <message id="room.control.list">
        <source>room.control.list</source>
        <translation>Add to a list</translation>
    </message>
    <message id="room.control.dislike">
        <source>room.control.dislike</source>
        <translation>Dislike</translation>
    </message>
    <message id="room.control.photo">
        <source>room.control.photo</source>
        <translation>Photo</translation>
    </message>
    <message id="room.control.screen">
        <source>room.control.screen</source>
        <translation>Share screen</translation>
    </message>
    <message id="room.chats.panel">
        <source>room.chats.panel</source>
        <translation>Chats</translation>
    </message>
    <message id="room.peer.chat">
        <source>room.peer.chat</source>
        <translation>Private chat with %1</translation>
    </message>
    <message id="room.peer.like">
        <source>room.peer.like</source>
        <translation>Like %1</translation>
    </message>
    <message id="room.peer.streams">
        <source>room.peer.streams</source>
        <translation>Next stream of %1</translation>
    </message>
    <message id="chat.core.input">
        <source>chat.core.input</source>
        <translation>Message</translation>
    </message>
    <message id="chat.core.send">
        <source>chat.core.send</source>
        <translation>Send</translation>
    </message>
    <message id="chat.core.messages">
        <source>chat.core.messages</source>
        <translation>Messages</translation>
    </message>
    <message id="chat.peers.list">
        <source>chat.peers.list</source>
        <translation>People</translation>
    </message>
    <message id="chat.message.announce">
        <source>chat.message.announce</source>
        <translation>%1: %2</translation>
    </message>
    <message id="chat.message.announce.private">
        <source>chat.message.announce.private</source>
        <translation>Private message from %1: %2</translation>
    </message>
    <message id="fields.file.pick">
        <source>fields.file.pick</source>
        <translation>Choose a file</translation>
    </message>
</context>
</TS>
