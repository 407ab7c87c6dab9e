// FFmpeg's libraries, opened at the first capture or join instead of at every start: with what
// they pull in (about a hundred libraries: encoders, network, crypto) they cost each plain run
// ~70 ms of processor time and ~22 MB resident before main. The capture's files include this
// header in place of FFmpeg's: each FFmpeg call they make is a row of CAPTURE_FFMPEG_CALLS, and
// the defines at the end send those calls through the table the libraries' symbols fill.
// A new call is one row and one define.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

// clang-format off
#define CAPTURE_FFMPEG_CALLS(X) \
    X(av_audio_fifo_alloc) \
    X(av_audio_fifo_free) \
    X(av_audio_fifo_read) \
    X(av_audio_fifo_size) \
    X(av_audio_fifo_write) \
    X(av_channel_layout_copy) \
    X(av_channel_layout_default) \
    X(av_channel_layout_uninit) \
    X(av_dict_free) \
    X(av_dict_get) \
    X(av_dict_parse_string) \
    X(av_dict_set) \
    X(av_find_best_stream) \
    X(av_find_input_format) \
    X(av_frame_alloc) \
    X(av_frame_free) \
    X(av_frame_get_buffer) \
    X(av_frame_make_writable) \
    X(av_frame_unref) \
    X(av_freep) \
    X(av_get_frame_filename2) \
    X(av_get_pix_fmt) \
    X(av_interleaved_write_frame) \
    X(av_log_set_level) \
    X(av_malloc) \
    X(av_packet_alloc) \
    X(av_packet_free) \
    X(av_packet_rescale_ts) \
    X(av_packet_unref) \
    X(av_read_frame) \
    X(av_samples_alloc_array_and_samples) \
    X(av_samples_set_silence) \
    X(av_strerror) \
    X(av_write_trailer) \
    X(avcodec_alloc_context3) \
    X(avcodec_find_decoder) \
    X(avcodec_find_encoder_by_name) \
    X(avcodec_free_context) \
    X(avcodec_open2) \
    X(avcodec_parameters_copy) \
    X(avcodec_parameters_from_context) \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame) \
    X(avcodec_receive_packet) \
    X(avcodec_send_frame) \
    X(avcodec_send_packet) \
    X(avformat_alloc_output_context2) \
    X(avformat_close_input) \
    X(avformat_free_context) \
    X(avformat_new_stream) \
    X(avformat_open_input) \
    X(avformat_write_header) \
    X(avio_alloc_context) \
    X(avio_context_free) \
    X(avio_flush) \
    X(swr_alloc_set_opts2) \
    X(swr_convert) \
    X(swr_free) \
    X(swr_init) \
    X(sws_freeContext) \
    X(sws_getCachedContext) \
    X(sws_getCoefficients) \
    X(sws_getContext) \
    X(sws_scale) \
    X(sws_setColorspaceDetails)
// clang-format on

namespace capture::ffmpeg {

// One pointer per row of CAPTURE_FFMPEG_CALLS, each null until filled. calls() hands out this
// table, and every call the capture's files make through the defines below reads its pointer from
// it at the moment of the call, so load must have succeeded before any of them runs.
struct Calls {
// decltype(&::name) gives each member the exact type of FFmpeg's own declaration from the headers
// included above, so a call through the table is checked against the same parameters as a direct
// call. The leading :: names the global function rather than the member being declared under the
// same name.
#define CAPTURE_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    // The list is expanded here, before the defines at the end exist, so the names are still
    // FFmpeg's own. Expanded after those defines, each name would turn into a calls() expression.
    CAPTURE_FFMPEG_CALLS(CAPTURE_FFMPEG_POINTER)
#undef CAPTURE_FFMPEG_POINTER
};

// Opens the libraries (once; later calls answer at once). False, with `error` naming the library
// or the call missing, when they cannot be used: every way into the capture asks this first.
bool load(std::string& error);
// The table, after a successful load.
const Calls& calls();

}  // namespace capture::ffmpeg

#ifndef CAPTURE_FFMPEG_NO_DEFINES   // (FfmpegCalls.cpp looks the names up)
// Each define rewrites a plain name, so av_frame_alloc() in a capture file becomes
// capture::ffmpeg::calls().av_frame_alloc(), a call through the loaded pointer with the same
// arguments. The defines are object-like, so every later mention of a listed name in the including
// file is rewritten, declarations too; that is why FFmpeg's headers are included at the top,
// before any define. A row with no define leaves calls going to the linked symbol. A define with
// no row does not compile, since Calls has no such member.
#define av_audio_fifo_alloc capture::ffmpeg::calls().av_audio_fifo_alloc
#define av_audio_fifo_free capture::ffmpeg::calls().av_audio_fifo_free
#define av_audio_fifo_read capture::ffmpeg::calls().av_audio_fifo_read
#define av_audio_fifo_size capture::ffmpeg::calls().av_audio_fifo_size
#define av_audio_fifo_write capture::ffmpeg::calls().av_audio_fifo_write
#define av_channel_layout_copy capture::ffmpeg::calls().av_channel_layout_copy
#define av_channel_layout_default capture::ffmpeg::calls().av_channel_layout_default
#define av_channel_layout_uninit capture::ffmpeg::calls().av_channel_layout_uninit
#define av_dict_free capture::ffmpeg::calls().av_dict_free
#define av_dict_get capture::ffmpeg::calls().av_dict_get
#define av_dict_parse_string capture::ffmpeg::calls().av_dict_parse_string
#define av_dict_set capture::ffmpeg::calls().av_dict_set
#define av_find_best_stream capture::ffmpeg::calls().av_find_best_stream
#define av_find_input_format capture::ffmpeg::calls().av_find_input_format
#define av_frame_alloc capture::ffmpeg::calls().av_frame_alloc
#define av_frame_free capture::ffmpeg::calls().av_frame_free
#define av_frame_get_buffer capture::ffmpeg::calls().av_frame_get_buffer
#define av_frame_make_writable capture::ffmpeg::calls().av_frame_make_writable
#define av_frame_unref capture::ffmpeg::calls().av_frame_unref
// av_malloc and av_freep both go through the table, so memory is taken and given back by the same
// loaded libavutil. FileIo's buffer, taken with av_malloc, is freed with av_freep.
#define av_freep capture::ffmpeg::calls().av_freep
#define av_get_frame_filename2 capture::ffmpeg::calls().av_get_frame_filename2
#define av_get_pix_fmt capture::ffmpeg::calls().av_get_pix_fmt
#define av_interleaved_write_frame capture::ffmpeg::calls().av_interleaved_write_frame
// joinSlices calls this as its first step, so load must have succeeded before joinSlices is
// entered. The same holds for every function that reaches any of these names.
#define av_log_set_level capture::ffmpeg::calls().av_log_set_level
#define av_malloc capture::ffmpeg::calls().av_malloc
#define av_packet_alloc capture::ffmpeg::calls().av_packet_alloc
#define av_packet_free capture::ffmpeg::calls().av_packet_free
#define av_packet_rescale_ts capture::ffmpeg::calls().av_packet_rescale_ts
#define av_packet_unref capture::ffmpeg::calls().av_packet_unref
#define av_read_frame capture::ffmpeg::calls().av_read_frame
#define av_samples_alloc_array_and_samples capture::ffmpeg::calls().av_samples_alloc_array_and_samples
#define av_samples_set_silence capture::ffmpeg::calls().av_samples_set_silence
#define av_strerror capture::ffmpeg::calls().av_strerror
#define av_write_trailer capture::ffmpeg::calls().av_write_trailer
#define avcodec_alloc_context3 capture::ffmpeg::calls().avcodec_alloc_context3
#define avcodec_find_decoder capture::ffmpeg::calls().avcodec_find_decoder
#define avcodec_find_encoder_by_name capture::ffmpeg::calls().avcodec_find_encoder_by_name
#define avcodec_free_context capture::ffmpeg::calls().avcodec_free_context
#define avcodec_open2 capture::ffmpeg::calls().avcodec_open2
#define avcodec_parameters_copy capture::ffmpeg::calls().avcodec_parameters_copy
#define avcodec_parameters_from_context capture::ffmpeg::calls().avcodec_parameters_from_context
#define avcodec_parameters_to_context capture::ffmpeg::calls().avcodec_parameters_to_context
#define avcodec_receive_frame capture::ffmpeg::calls().avcodec_receive_frame
#define avcodec_receive_packet capture::ffmpeg::calls().avcodec_receive_packet
#define avcodec_send_frame capture::ffmpeg::calls().avcodec_send_frame
#define avcodec_send_packet capture::ffmpeg::calls().avcodec_send_packet
#define avformat_alloc_output_context2 capture::ffmpeg::calls().avformat_alloc_output_context2
#define avformat_close_input capture::ffmpeg::calls().avformat_close_input
#define avformat_free_context capture::ffmpeg::calls().avformat_free_context
#define avformat_new_stream capture::ffmpeg::calls().avformat_new_stream
#define avformat_open_input capture::ffmpeg::calls().avformat_open_input
#define avformat_write_header capture::ffmpeg::calls().avformat_write_header
// avio_alloc_context and avio_context_free let the capture write through descriptors it opened
// itself (FileIo.cpp) instead of FFmpeg opening files by name.
#define avio_alloc_context capture::ffmpeg::calls().avio_alloc_context
#define avio_context_free capture::ffmpeg::calls().avio_context_free
#define avio_flush capture::ffmpeg::calls().avio_flush
#define swr_alloc_set_opts2 capture::ffmpeg::calls().swr_alloc_set_opts2
#define swr_convert capture::ffmpeg::calls().swr_convert
#define swr_free capture::ffmpeg::calls().swr_free
#define swr_init capture::ffmpeg::calls().swr_init
#define sws_freeContext capture::ffmpeg::calls().sws_freeContext
#define sws_getCachedContext capture::ffmpeg::calls().sws_getCachedContext
#define sws_getCoefficients capture::ffmpeg::calls().sws_getCoefficients
#define sws_getContext capture::ffmpeg::calls().sws_getContext
#define sws_scale capture::ffmpeg::calls().sws_scale
// The last define. A new call adds its row to CAPTURE_FFMPEG_CALLS and its line here; the order of
// either list does not matter to the compiler.
#define sws_setColorspaceDetails capture::ffmpeg::calls().sws_setColorspaceDetails
#endif
