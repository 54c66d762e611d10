// The media-session declarations against the published interface definitions: every
// IID as the published text, every parameterised IID also computed from its signature
// (UUID v5 over SHA-1), and every slot that the code uses as the published number.
#include "platform/winrt_abi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Checks hand-written binary declarations against literal tables, since a wrong IID or vtable slot
// would still compile and fail only at run time. IIDs are parsed from text and compared with the
// declared constants; those of generic interfaces are also recomputed by hashing their type
// signatures. Vtable positions come from member offsets divided by the pointer size, and vtable
// lengths from the struct sizes. Enum values, error codes and the activation class name are
// compared directly. The tests share only constant tables and helper functions, so they can run in
// any order.
bool ParseGuid(const char* text, GUID* guid) {
    // The %x conversions write through unsigned int pointers, so the fields are read at that width
    // and narrowed afterwards.
    unsigned int a, b, c, d[8];
    // Eleven conversions must succeed: three leading groups and eight single bytes. The length
    // test is needed as well, because sscanf accepts groups with fewer digits and ignores whatever
    // follows the last one; a text with an extra trailing digit would still convert eleven fields,
    // but is 37 characters long.
    if (std::sscanf(text, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &a, &b, &c, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                    &d[6], &d[7]) != 11 ||
        std::strlen(text) != 36)
        return false;
    // The output is written only after both checks have passed, so a rejected text leaves the
    // caller's GUID as it was. For well-formed text the field widths of four and two digits keep
    // the values within 16 and 8 bits, and the casts lose nothing.
    guid->Data1 = a;
    guid->Data2 = static_cast<std::uint16_t>(b);
    guid->Data3 = static_cast<std::uint16_t>(c);
    for (int i = 0; i < 8; ++i) guid->Data4[i] = static_cast<std::uint8_t>(d[i]);
    return true;
}

// Writes the same lowercase, zero-padded form as the published texts, so that a failure message
// shows both values in a form that can be compared by eye.
std::string GuidText(const GUID& guid) {
    // The text takes 36 characters and a terminator, 37 bytes in all.
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

// SHA-1 (FIPS 180-4), enough for a signature of a few hundred bytes.
std::string Sha1(const std::string& message) {
    // The five state words live outside the block loop, because each block starts from the state
    // that the previous one left.
    std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    std::string padded = message;
    // Padding is a 0x80 byte, then zeros up to 56 bytes modulo 64, which leaves exactly 8 bytes
    // for the length. "abc" becomes 3 + 1 + 52 + 8 = 64 bytes, one block. A 56-byte message has no
    // room left for the length and grows to 128 bytes.
    padded += '\x80';
    while (padded.size() % 64 != 56) padded += '\0';
    // The length counts the bits of the original message, not of the padded one: 24 for "abc".
    const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
    // The length goes in with its highest byte first. The loop adds exactly 8 bytes, which makes
    // the total a multiple of 64, as the block loop below needs.
    for (int shift = 56; shift >= 0; shift -= 8) padded += static_cast<char>((bits >> shift) & 0xff);
    // Valid for n from 1 to 31; with n equal to 0 the right shift would be by 32, which is
    // undefined for a 32-bit value. The calls below use 1, 5 and 30.
    auto rotate = [](std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
    for (std::size_t block = 0; block < padded.size(); block += 64) {
        // The schedule holds 80 words: 16 read from the block and 64 derived from them.
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            w[i] = 0;
            // Words are read big-endian whatever the host's byte order. The cast to an unsigned
            // byte matters where char is signed: the padding byte 0x80 would otherwise widen to
            // 0xFFFFFF80 and overwrite the upper bits. For "abc" the first word is 0x61626380.
            for (int j = 0; j < 4; ++j) w[i] = (w[i] << 8) | static_cast<std::uint8_t>(padded[block + 4 * i + j]);
        }
        // Each derived word depends on words up to 16 places back, so the loop must run upwards.
        // The rotation by 1 is what distinguishes SHA-1 from the earlier SHA-0.
        for (int i = 16; i < 80; ++i) w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        // The rounds work on copies, since the old state is still needed for the addition after
        // them.
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            // The mixing function and the constant change every 20 rounds; the comma operator sets
            // both in a single branch.
            std::uint32_t f, k;
            if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999u;
            else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1u;
            else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
            else f = b ^ c ^ d, k = 0xCA62C1D6u;
            // The new word is computed before the shift below, which overwrites all five inputs.
            // The sums wrap modulo 2^32, as the algorithm requires, which unsigned arithmetic
            // guarantees.
            const std::uint32_t next = rotate(a, 5) + f + e + k + w[i];
            // The order moves values from the oldest variable to the newest: each one is copied on
            // before it is overwritten, so assigning a first would lose the value that b needs.
            e = d, d = c, c = rotate(b, 30), b = a, a = next;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }
    // The result is 20 raw bytes, not hex text, and may contain zero bytes, so callers must not
    // treat it as a C string.
    std::string digest;
    for (std::uint32_t word : h)
        for (int shift = 24; shift >= 0; shift -= 8) digest += static_cast<char>((word >> shift) & 0xff);
    return digest;
}

// The WinRT rule: SHA-1 over the namespace GUID's 16 bytes (big-endian) and the UTF-8
// signature, the first 16 bytes read as a big-endian GUID, marked as version 5.
GUID ParameterisedIid(const std::string& signature) {
    // The bytes stand in the order in which the GUID is written,
    // 11f47ad5-7b73-42c0-abae-878b1e16adee, not in the memory layout of a GUID struct on a
    // little-endian machine.
    const unsigned char winrtNamespace[16] = {0x11, 0xf4, 0x7a, 0xd5, 0x7b, 0x73, 0x42, 0xc0,
                                              0xab, 0xae, 0x87, 0x8b, 0x1e, 0x16, 0xad, 0xee};
    // The length is passed explicitly because the array has no terminator.
    std::string input(reinterpret_cast<const char*>(winrtNamespace), 16);
    const std::string digest = Sha1(input + signature);
    // Only 16 of the digest's 20 bytes go into the GUID; the last four are dropped.
    unsigned char bytes[16];
    std::memcpy(bytes, digest.data(), 16);
    // The high half of byte 6 becomes the version, and the top two bits of byte 8 become binary
    // 10, the variant. Both show in the published texts: in 3eec115e-7346-5c27-8c5f-da78514a277b
    // the third group starts with 5 and the fourth with 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x50);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    GUID guid;
    // The first three fields are assembled by shifts, because copying the bytes over the struct
    // would reverse them on a little-endian machine. Bytes 3e ec 11 5e give 0x3eec115e. The first
    // byte is widened to unsigned 32 bits so that a value of 0x80 or more does not shift into the
    // sign bit of an int.
    guid.Data1 =
        (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
    guid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    // The last eight bytes form a byte array in the struct, so they have no byte order to correct.
    std::memcpy(guid.Data4, bytes + 8, 8);
    return guid;
}

// The declared IID is held by reference, so a row compares the library's constant itself and not a
// copy; the name serves only the failure messages.
struct IidRow {
    const char* name;
    const GUID& declared;
    const char* published;
};

// As published for each interface.
const IidRow interfaceIids[] = {
    {"IInspectable", iidInspectable, "af86e2e0-b12d-4c6a-9c5a-d7aa65101e90"},
    {"IActivationFactory", iidActivationFactory, "00000035-0000-0000-c000-000000000046"},
    {"IAsyncInfo", iidAsyncInfo, "00000036-0000-0000-c000-000000000046"},
    {"IAgileObject", iidAgileObject, "94ea2b94-e9cc-49e0-c0ff-ee64ca8f5b90"},
    {"IUnknown", iidUnknown, "00000000-0000-0000-c000-000000000046"},
    {"ManagerStatics", iidMediaSessionManagerStatics, "2050c4ee-11a0-57de-aed7-c97c70338245"},
    {"Manager", iidMediaSessionManager, "cace8eac-e86e-504a-ab31-5ff8ff1bce49"},
    {"Session", iidMediaSession, "7148c835-9b14-5ae2-ab85-dc9b1c14e1a8"},
    {"MediaProperties", iidMediaProperties, "68856cf6-adb4-54b2-ac16-05837907acb6"},
    {"TimelineProperties", iidMediaTimeline, "ede34136-6f25-588d-8ecf-ea5b6735aaa5"},
    {"PlaybackInfo", iidMediaPlaybackInfo, "94b4b6cf-e8ba-51ad-87a7-c10ade106127"},
    {"PlaybackControls", iidMediaPlaybackControls, "6501a3e6-bc7a-503a-bb1b-68f158f3fb03"},
};

// A published text that does not parse ends the test at once, since there would be nothing valid
// to compare. A mismatch only records a failure, so one run reports every wrong IID.
TEST(WinrtAbi, InterfaceIidsAreThePublishedOnes) {
    for (const IidRow& row : interfaceIids) {
        GUID published;
        ASSERT_TRUE(ParseGuid(row.published, &published)) << row.name;
        EXPECT_TRUE(SameGuid(published, row.declared))
            << row.name << ": declared " << GuidText(row.declared) << ", published " << row.published;
    }
}

// The generic interfaces and the argument signatures, as published.
#define ASYNC_OPERATION "pinterface({9fc2b0bb-e446-44e2-aa61-9cab8f636af2};"
// These prefixes leave their parenthesis open; the table row supplies the argument signatures and
// the closing one.
#define COMPLETED_HANDLER "pinterface({fcdcf02c-e5d8-4478-915a-4d90b74b83a5};"
#define REFERENCE "pinterface({61c17706-2d65-11e0-9ae8-d48564015472};"
#define VECTOR_VIEW "pinterface({bbe1fa4c-b0e3-4583-baef-1f1b2e483e56};"
#define TYPED_HANDLER "pinterface({9de1c534-6ae1-11e0-84e1-18a905bcc53f};"
// Adjacent string literals join at compile time, so this common prefix can be completed by the
// macros below.
#define CONTROL "Windows.Media.Control.GlobalSystemMediaTransportControls"
// A runtime class is written as its full name and the IID of its default interface. That IID
// repeats the one in the table above, so a change to one must be made in the other.
#define MANAGER "rc(" CONTROL "SessionManager;{cace8eac-e86e-504a-ab31-5ff8ff1bce49})"
#define SESSION "rc(" CONTROL "Session;{7148c835-9b14-5ae2-ab85-dc9b1c14e1a8})"
#define PROPERTIES "rc(" CONTROL "SessionMediaProperties;{68856cf6-adb4-54b2-ac16-05837907acb6})"
// Both parameters must be string literals, because the macro relies on literal concatenation.
#define EVENT_ARGS(name, iid) "rc(Windows.Media.Control." name ";{" iid "})"

// Holds three accounts of one IID: the library's constant, the published text and the signature
// from which it can be derived.
struct ParameterisedRow {
    const char* name;
    const GUID& declared;
    const char* published;
    const char* signature;
};

// Each signature is hashed byte for byte, so a stray space or a changed letter in a type name
// gives a different IID. The Boolean operation expands to
// pinterface({9fc2b0bb-e446-44e2-aa61-9cab8f636af2};b1), where b1 stands for Boolean; f8 is
// Double, and an enum carries its name and its underlying type i4. Handlers of events take two
// arguments, sender and event data, separated by a semicolon.
const ParameterisedRow parameterisedIids[] = {
    {"IAsyncOperation<Manager>", iidAsyncOperationOfManager, "3eec115e-7346-5c27-8c5f-da78514a277b",
     ASYNC_OPERATION MANAGER ")"},
    {"IAsyncOperation<MediaProperties>", iidAsyncOperationOfMediaProperties, "b185e6f3-e0d8-51cb-913f-c98d48c93c46",
     ASYNC_OPERATION PROPERTIES ")"},
    {"IAsyncOperation<Boolean>", iidAsyncOperationOfBoolean, "cdb5efb3-5788-509d-9be1-71ccb8a3362a",
     ASYNC_OPERATION "b1)"},
    {"IVectorView<Session>", iidVectorViewOfSession, "9b2672da-5088-5a1d-acd9-a3fc5ef1cfa4", VECTOR_VIEW SESSION ")"},
    {"IVectorView<String>", iidVectorViewOfString, "2f13c006-a03a-5f69-b090-75a43e33423e", VECTOR_VIEW "string)"},
    {"IReference<Boolean>", iidReferenceOfBoolean, "3c00fd60-2950-5939-a21a-2d12c5a01b8a", REFERENCE "b1)"},
    {"IReference<Double>", iidReferenceOfDouble, "2f2d6c29-5473-5f3e-92e7-96572bb990e2", REFERENCE "f8)"},
    {"IReference<MediaPlaybackAutoRepeatMode>", iidReferenceOfRepeatMode, "50a7f41f-58d5-5c4d-9475-8dd1acd65836",
     REFERENCE "enum(Windows.Media.MediaPlaybackAutoRepeatMode;i4))"},
    {"IReference<MediaPlaybackType>", iidReferenceOfPlaybackType, "e289f7d8-6ba7-50ab-9f13-6e4e51d15ca4",
     REFERENCE "enum(Windows.Media.MediaPlaybackType;i4))"},
    {"AsyncOperationCompletedHandler<Manager>", iidCompletedHandlerOfManager, "10f0074e-923d-5510-8f4a-dde37754ca0e",
     COMPLETED_HANDLER MANAGER ")"},
    {"AsyncOperationCompletedHandler<MediaProperties>", iidCompletedHandlerOfMediaProperties,
     "84593a3d-951a-55b6-8353-5205e577797b", COMPLETED_HANDLER PROPERTIES ")"},
    {"AsyncOperationCompletedHandler<Boolean>", iidCompletedHandlerOfBoolean, "c1d3d1a2-ae17-5a5f-b5a2-bdcc8844889a",
     COMPLETED_HANDLER "b1)"},
    {"TypedEventHandler<Manager, CurrentSessionChangedEventArgs>", iidCurrentSessionChangedHandler,
     "228bd0ed-1fa2-5e9b-a6ec-42566173103b",
     TYPED_HANDLER MANAGER
     ";" EVENT_ARGS("CurrentSessionChangedEventArgs", "6969cb39-0bfa-5fe0-8d73-09cc5e5408e1") ")"},
    {"TypedEventHandler<Manager, SessionsChangedEventArgs>", iidSessionsChangedHandler,
     "2e2a8630-dc8c-530a-9746-bc984d4b029e",
     TYPED_HANDLER MANAGER ";" EVENT_ARGS("SessionsChangedEventArgs", "bbf0cd32-42c4-5a58-b317-f34bbfbd26e0") ")"},
    {"TypedEventHandler<Session, MediaPropertiesChangedEventArgs>", iidMediaPropertiesChangedHandler,
     "0f2ce2b7-afa7-5ed0-8cb6-8c40cf9b3a5f",
     TYPED_HANDLER SESSION
     ";" EVENT_ARGS("MediaPropertiesChangedEventArgs", "7d3741cb-adf0-5cef-91ba-cfabcdd77678") ")"},
    {"TypedEventHandler<Session, PlaybackInfoChangedEventArgs>", iidPlaybackInfoChangedHandler,
     "2bdf1426-d41f-5896-897f-efc0b0fa7392",
     TYPED_HANDLER SESSION ";" EVENT_ARGS("PlaybackInfoChangedEventArgs", "786756c2-bc0d-50a5-8807-054291fef139") ")"},
    {"TypedEventHandler<Session, TimelinePropertiesChangedEventArgs>", iidTimelinePropertiesChangedHandler,
     "e8bf62af-fac1-5fff-9053-0bf191ae777e",
     TYPED_HANDLER SESSION
     ";" EVENT_ARGS("TimelinePropertiesChangedEventArgs", "29033a2f-c923-5a77-bcaf-055ff415ad32") ")"},
};

// The published text is compared both with the declaration and with the computed value. A mistake
// copied into both the header and the table would pass the first comparison, but not the second.
TEST(WinrtAbi, ParameterisedIidsArePublishedAndFollowFromTheirSignatures) {
    for (const ParameterisedRow& row : parameterisedIids) {
        GUID published;
        ASSERT_TRUE(ParseGuid(row.published, &published)) << row.name;
        EXPECT_TRUE(SameGuid(published, row.declared))
            << row.name << ": declared " << GuidText(row.declared) << ", published " << row.published;
        // Even the shortest signature here has 53 bytes, which with the 16 namespace bytes makes
        // 69, so every row hashes at least two blocks and exercises the state carried between
        // them.
        const GUID computed = ParameterisedIid(row.signature);
        EXPECT_TRUE(SameGuid(published, computed)) << row.name << ": computed " << GuidText(computed) << " from "
                                                   << row.signature << ", published " << row.published;
    }
}

// The rule itself, on a value that a published test vector states.
TEST(WinrtAbi, Sha1GivesTheStandardDigest) {
    // A failure here points to the hash itself, while a failure in the computed IIDs alone points
    // to a signature or to the GUID assembly. This message fills a single block.
    const std::string digest = Sha1("abc");
    const unsigned char expected[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                        0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
    EXPECT_EQ(0, std::memcmp(digest.data(), expected, 20));
}

// Slots are counted in pointers from the start of the vtable, beginning at 0.
struct SlotRow {
    const char* name;
    std::size_t declared;
    std::size_t published;
};

// Dividing by the pointer size makes the number independent of the build's width: slot 7 lies at
// byte 56 with 8-byte pointers and at byte 28 with 4-byte ones, and both give 7. This holds as
// long as every member before it is one pointer wide. The # operator turns the arguments into the
// row's name.
#define SLOT(vtable, method, published) \
    { #vtable "::" #method, offsetof(vtable, method) / sizeof(void*), published }
// The shared base methods sit in a nested struct, so the offset of that struct is added to the
// method's offset inside it. The sum is the position in the whole vtable, and it would reveal a
// base struct that is not placed first.
#define INSPECTABLE_SLOT(vtable, method, published)                                                              \
    {                                                                                                            \
#vtable "::" #method,                                                                                    \
            (offsetof(vtable, inspectable) + offsetof(WinrtInspectableSlots, method)) / sizeof(void*), published \
    }

// Slots 0 to 2 belong to IUnknown and 3 to 5 to IInspectable, so an interface's own methods start
// at 6. The completed handler is a delegate, which derives from IUnknown directly, and its Invoke
// is therefore at 3. Swapping two members in a declaration changes both of their numbers here, but
// a wrong parameter list does not show.
const SlotRow slots[] = {
    INSPECTABLE_SLOT(MediaSessionVtbl, QueryInterface, 0),
    INSPECTABLE_SLOT(MediaSessionVtbl, AddRef, 1),
    INSPECTABLE_SLOT(MediaSessionVtbl, Release, 2),
    INSPECTABLE_SLOT(MediaSessionVtbl, GetIids, 3),
    INSPECTABLE_SLOT(MediaSessionVtbl, GetRuntimeClassName, 4),
    INSPECTABLE_SLOT(MediaSessionVtbl, GetTrustLevel, 5),
    SLOT(WinrtActivationFactoryVtbl, ActivateInstance, 6),
    SLOT(WinrtAsyncInfoVtbl, get_Id, 6),
    SLOT(WinrtAsyncInfoVtbl, get_Status, 7),
    SLOT(WinrtAsyncInfoVtbl, get_ErrorCode, 8),
    SLOT(WinrtAsyncInfoVtbl, Cancel, 9),
    SLOT(WinrtAsyncInfoVtbl, Close, 10),
    SLOT(WinrtCompletedHandlerVtbl, QueryInterface, 0),
    SLOT(WinrtCompletedHandlerVtbl, Release, 2),
    SLOT(WinrtCompletedHandlerVtbl, Invoke, 3),
    SLOT(WinrtAsyncObjectOperationVtbl, put_Completed, 6),
    SLOT(WinrtAsyncObjectOperationVtbl, get_Completed, 7),
    SLOT(WinrtAsyncObjectOperationVtbl, GetResults, 8),
    SLOT(WinrtAsyncBooleanOperationVtbl, put_Completed, 6),
    SLOT(WinrtAsyncBooleanOperationVtbl, get_Completed, 7),
    SLOT(WinrtAsyncBooleanOperationVtbl, GetResults, 8),
    SLOT(WinrtInt32ReferenceVtbl, get_Value, 6),
    SLOT(WinrtBooleanReferenceVtbl, get_Value, 6),
    SLOT(WinrtDoubleReferenceVtbl, get_Value, 6),
    SLOT(WinrtObjectVectorViewVtbl, GetAt, 6),
    SLOT(WinrtObjectVectorViewVtbl, get_Size, 7),
    SLOT(WinrtObjectVectorViewVtbl, IndexOf, 8),
    SLOT(WinrtObjectVectorViewVtbl, GetMany, 9),
    SLOT(WinrtStringVectorViewVtbl, GetAt, 6),
    SLOT(WinrtStringVectorViewVtbl, get_Size, 7),
    SLOT(WinrtStringVectorViewVtbl, IndexOf, 8),
    SLOT(WinrtStringVectorViewVtbl, GetMany, 9),
    SLOT(MediaSessionManagerStaticsVtbl, RequestAsync, 6),
    SLOT(MediaSessionManagerVtbl, GetCurrentSession, 6),
    SLOT(MediaSessionManagerVtbl, GetSessions, 7),
    SLOT(MediaSessionManagerVtbl, add_CurrentSessionChanged, 8),
    SLOT(MediaSessionManagerVtbl, remove_CurrentSessionChanged, 9),
    SLOT(MediaSessionManagerVtbl, add_SessionsChanged, 10),
    SLOT(MediaSessionManagerVtbl, remove_SessionsChanged, 11),
    SLOT(MediaSessionVtbl, get_SourceAppUserModelId, 6),
    SLOT(MediaSessionVtbl, TryGetMediaPropertiesAsync, 7),
    SLOT(MediaSessionVtbl, GetTimelineProperties, 8),
    SLOT(MediaSessionVtbl, GetPlaybackInfo, 9),
    SLOT(MediaSessionVtbl, TryPlayAsync, 10),
    SLOT(MediaSessionVtbl, TryPauseAsync, 11),
    SLOT(MediaSessionVtbl, TryStopAsync, 12),
    SLOT(MediaSessionVtbl, TryRecordAsync, 13),
    SLOT(MediaSessionVtbl, TryFastForwardAsync, 14),
    SLOT(MediaSessionVtbl, TryRewindAsync, 15),
    SLOT(MediaSessionVtbl, TrySkipNextAsync, 16),
    SLOT(MediaSessionVtbl, TrySkipPreviousAsync, 17),
    SLOT(MediaSessionVtbl, TryChangeChannelUpAsync, 18),
    SLOT(MediaSessionVtbl, TryChangeChannelDownAsync, 19),
    SLOT(MediaSessionVtbl, TryTogglePlayPauseAsync, 20),
    SLOT(MediaSessionVtbl, TryChangeAutoRepeatModeAsync, 21),
    SLOT(MediaSessionVtbl, TryChangePlaybackRateAsync, 22),
    SLOT(MediaSessionVtbl, TryChangeShuffleActiveAsync, 23),
    SLOT(MediaSessionVtbl, TryChangePlaybackPositionAsync, 24),
    SLOT(MediaSessionVtbl, add_TimelinePropertiesChanged, 25),
    SLOT(MediaSessionVtbl, remove_TimelinePropertiesChanged, 26),
    SLOT(MediaSessionVtbl, add_PlaybackInfoChanged, 27),
    SLOT(MediaSessionVtbl, remove_PlaybackInfoChanged, 28),
    SLOT(MediaSessionVtbl, add_MediaPropertiesChanged, 29),
    SLOT(MediaSessionVtbl, remove_MediaPropertiesChanged, 30),
    SLOT(MediaPropertiesVtbl, get_Title, 6),
    SLOT(MediaPropertiesVtbl, get_Subtitle, 7),
    SLOT(MediaPropertiesVtbl, get_AlbumArtist, 8),
    SLOT(MediaPropertiesVtbl, get_Artist, 9),
    SLOT(MediaPropertiesVtbl, get_AlbumTitle, 10),
    SLOT(MediaPropertiesVtbl, get_TrackNumber, 11),
    SLOT(MediaPropertiesVtbl, get_Genres, 12),
    SLOT(MediaPropertiesVtbl, get_AlbumTrackCount, 13),
    SLOT(MediaPropertiesVtbl, get_PlaybackType, 14),
    SLOT(MediaPropertiesVtbl, get_Thumbnail, 15),
    SLOT(MediaTimelineVtbl, get_StartTime, 6),
    SLOT(MediaTimelineVtbl, get_EndTime, 7),
    SLOT(MediaTimelineVtbl, get_MinSeekTime, 8),
    SLOT(MediaTimelineVtbl, get_MaxSeekTime, 9),
    SLOT(MediaTimelineVtbl, get_Position, 10),
    SLOT(MediaTimelineVtbl, get_LastUpdatedTime, 11),
    SLOT(MediaPlaybackInfoVtbl, get_Controls, 6),
    SLOT(MediaPlaybackInfoVtbl, get_PlaybackStatus, 7),
    SLOT(MediaPlaybackInfoVtbl, get_PlaybackType, 8),
    SLOT(MediaPlaybackInfoVtbl, get_AutoRepeatMode, 9),
    SLOT(MediaPlaybackInfoVtbl, get_PlaybackRate, 10),
    SLOT(MediaPlaybackInfoVtbl, get_IsShuffleActive, 11),
    SLOT(MediaPlaybackControlsVtbl, get_IsPlayEnabled, 6),
    SLOT(MediaPlaybackControlsVtbl, get_IsPauseEnabled, 7),
    SLOT(MediaPlaybackControlsVtbl, get_IsStopEnabled, 8),
    SLOT(MediaPlaybackControlsVtbl, get_IsRecordEnabled, 9),
    SLOT(MediaPlaybackControlsVtbl, get_IsFastForwardEnabled, 10),
    SLOT(MediaPlaybackControlsVtbl, get_IsRewindEnabled, 11),
    SLOT(MediaPlaybackControlsVtbl, get_IsNextEnabled, 12),
    SLOT(MediaPlaybackControlsVtbl, get_IsPreviousEnabled, 13),
    SLOT(MediaPlaybackControlsVtbl, get_IsChannelUpEnabled, 14),
    SLOT(MediaPlaybackControlsVtbl, get_IsChannelDownEnabled, 15),
    SLOT(MediaPlaybackControlsVtbl, get_IsPlayPauseToggleEnabled, 16),
    SLOT(MediaPlaybackControlsVtbl, get_IsShuffleEnabled, 17),
    SLOT(MediaPlaybackControlsVtbl, get_IsRepeatEnabled, 18),
    SLOT(MediaPlaybackControlsVtbl, get_IsPlaybackRateEnabled, 19),
    SLOT(MediaPlaybackControlsVtbl, get_IsPlaybackPositionEnabled, 20),
};

// The comparison does not stop at the first mismatch: one missing member shifts all those after
// it, and the first name reported shows where the shift begins.
TEST(WinrtAbi, EverySlotIsThePublishedOne) {
    for (const SlotRow& row : slots) EXPECT_EQ(row.published, row.declared) << row.name;
}

// Each vtable ends at its last published slot: nothing missing, nothing stray.
TEST(WinrtAbi, VtablesHaveThePublishedLength) {
    // The length is the last slot's number plus one: the session's table ends at slot 30, so it
    // has 31 entries. The slot table alone would not notice a member added after the last one.
    EXPECT_EQ(31u, sizeof(MediaSessionVtbl) / sizeof(void*));
    EXPECT_EQ(12u, sizeof(MediaSessionManagerVtbl) / sizeof(void*));
    EXPECT_EQ(7u, sizeof(MediaSessionManagerStaticsVtbl) / sizeof(void*));
    EXPECT_EQ(16u, sizeof(MediaPropertiesVtbl) / sizeof(void*));
    EXPECT_EQ(12u, sizeof(MediaTimelineVtbl) / sizeof(void*));
    EXPECT_EQ(12u, sizeof(MediaPlaybackInfoVtbl) / sizeof(void*));
    EXPECT_EQ(21u, sizeof(MediaPlaybackControlsVtbl) / sizeof(void*));
    EXPECT_EQ(11u, sizeof(WinrtAsyncInfoVtbl) / sizeof(void*));
    EXPECT_EQ(9u, sizeof(WinrtAsyncObjectOperationVtbl) / sizeof(void*));
    EXPECT_EQ(10u, sizeof(WinrtObjectVectorViewVtbl) / sizeof(void*));
    // The three IUnknown methods and Invoke; six leading slots would be wrong for a delegate.
    EXPECT_EQ(4u, sizeof(WinrtCompletedHandlerVtbl) / sizeof(void*));
}

// These numbers cross the binary interface as plain integers, so a wrong constant would be taken
// for another state without any error.
TEST(WinrtAbi, EnumValuesAndClassNameArePublished) {
    const struct {
        const char* name;
        std::int32_t declared, published;
    } values[] = {
        {"AsyncStatus.Started", asyncStarted, 0},
        {"AsyncStatus.Completed", asyncCompleted, 1},
        {"AsyncStatus.Canceled", asyncCanceled, 2},
        {"AsyncStatus.Error", asyncError, 3},
        {"Closed", mediaStatusClosed, 0},
        {"Opened", mediaStatusOpened, 1},
        {"Changing", mediaStatusChanging, 2},
        {"Stopped", mediaStatusStopped, 3},
        {"Playing", mediaStatusPlaying, 4},
        {"Paused", mediaStatusPaused, 5},
        {"MediaPlaybackType.Unknown", mediaTypeUnknown, 0},
        {"MediaPlaybackType.Music", mediaTypeMusic, 1},
        {"MediaPlaybackType.Video", mediaTypeVideo, 2},
        {"MediaPlaybackType.Image", mediaTypeImage, 3},
        {"AutoRepeat.None", mediaRepeatNone, 0},
        {"AutoRepeat.Track", mediaRepeatTrack, 1},
        {"AutoRepeat.List", mediaRepeatList, 2},
        {"RO_INIT_MULTITHREADED", winrtMultiThreaded, 1},
    };
    // The row's name is the only clue to the constant in a failure, since several rows share the
    // same number.
    for (const auto& row : values) EXPECT_EQ(row.published, row.declared) << row.name;
    // These error codes have the top bit set and are negative when held as signed 32-bit values.
    // Casting both sides to unsigned compares the bit patterns without a signed and unsigned
    // mismatch.
    EXPECT_EQ(static_cast<std::uint32_t>(0x8000000Eu), static_cast<std::uint32_t>(winrtIllegalMethodCall));
    EXPECT_EQ(static_cast<std::uint32_t>(0x8000000Bu), static_cast<std::uint32_t>(winrtBounds));
    EXPECT_EQ(static_cast<std::uint32_t>(0x80040154u), static_cast<std::uint32_t>(winrtClassNotRegistered));
    EXPECT_EQ(static_cast<std::uint32_t>(0x80010106u), static_cast<std::uint32_t>(winrtChangedMode));

    const char published[] = "Windows.Media.Control.GlobalSystemMediaTransportControlsSessionManager";
    // This must stop the test on a mismatch, because the loop below uses the declared length to
    // index both arrays. The length is 70 characters and leaves out the terminator.
    ASSERT_EQ(std::strlen(published), mediaSessionManagerClassNameLength);
    // The bound is inclusive so that the terminating zero is compared too, 71 elements in all.
    // Widening one character at a time is enough because the name is plain ASCII.
    for (std::size_t i = 0; i <= mediaSessionManagerClassNameLength; ++i)
        EXPECT_EQ(static_cast<WCHAR>(published[i]), mediaSessionManagerClassNameWide.text[i]) << i;
}

}  // namespace
