<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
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
</context>
</TS>
